// badge_cli: one badge from command-line options, written to "CLI.svg"
// unless --filename names another file.
#include "emblemwright/cli/command_line.hpp"
#include "emblemwright/frame/frame.hpp"

namespace {

void body(int argc, char** argv) {
  using namespace emblemwright::cli;
  parseCommandLine(commandLineParams(argc, argv));
}

}  // namespace

int main(int argc, char** argv) { return frame::run(argc, argv, body); }
