// Runs a built program as a user would: in a given working directory, with
// standard output and standard error captured, and its exit status.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output bytes
  std::string err;  // standard error bytes
};

// Runs `program` with `args` in `workingDir` and waits for it.
// `signalAfter`, when non-zero, sends SIGINT once that much time has passed.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir,
                     std::chrono::milliseconds signalAfter = std::chrono::milliseconds(0));

}  // namespace testsupport
