// The input goes through a file in the working directory and the shell's
// redirection, so that the program reads a real file descriptor to its end.
#include <cstdio>

#include "files.hpp"
#include "run_with_input.hpp"

namespace testsupport {

RunResult runWithInput(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDir, const std::string& input) {
  const std::string inputFile = workingDir + "/.stdin";
  writeFile(inputFile, input);
  std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" < .stdin", program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  RunResult result = runProgram("/bin/sh", shellArgs, workingDir);
  std::remove(inputFile.c_str());
  return result;
}

}  // namespace testsupport
