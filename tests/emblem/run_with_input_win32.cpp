// CreateProcessW with a pipe on standard input (the Windows runner's own).
#include "process_win32.hpp"
#include "run_with_input.hpp"

namespace testsupport {

RunResult runWithInput(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDir, const std::string& input) {
  RawRun run = rawRunOf(program, args, workingDir);
  run.input = input;
  return runRaw(run);
}

}  // namespace testsupport
