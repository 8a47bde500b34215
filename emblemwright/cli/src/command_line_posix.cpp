// POSIX parameters: the argument vector as the system gives it.
#include "emblemwright/cli/command_line.hpp"

namespace emblemwright::cli {

std::vector<std::string> commandLineParams(int argc, char** argv) {
  std::vector<std::string> params;
  if (argc > 1) params.assign(argv + 1, argv + argc);
  return params;
}

}  // namespace emblemwright::cli
