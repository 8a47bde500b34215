// emblem: badges from the command line, in batches, or served over HTTP.
#include <cstring>

#include "serve.hpp"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) return emblem::serveCommand(argc - 1, argv + 1);
  return 2;
}
