// Starting Windows programs from the tests with CreateProcessW, so that a
// program sees exactly the command line a test chose. A command line given
// to a program from a Linux shell through wine is rebuilt and re-quoted on
// the way; one passed to CreateProcessW reaches GetCommandLineW unchanged.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "run_program.hpp"

namespace testsupport {

struct RawRun {
  std::string program;       // UTF-8 path of the .exe
  std::wstring commandLine;  // handed to the program verbatim, its own name first
  std::string workingDir = ".";
  std::string input;  // bytes on the program's standard input
  // When non-zero, the program runs on a console of its own and gets a
  // Ctrl-C on it once that much time has passed.
  std::chrono::milliseconds ctrlCAfter{0};
  // A console of its own even without a Ctrl-C, so that console calls such
  // as SetConsoleOutputCP act on a real console.
  bool ownConsole = false;
};

// Runs the program and waits for it (at most a minute, then it is killed
// and the status is -1). `status` is the process exit code.
RunResult runRaw(const RawRun& run);

// A run of `program` with `args`, each quoted, in `workingDir`.
RawRun rawRunOf(const std::string& program, const std::vector<std::string>& args,
                const std::string& workingDir);

// `arg` quoted so that the Windows splitting rules give it back unchanged.
std::wstring quoteArgument(std::wstring_view arg);

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace testsupport
