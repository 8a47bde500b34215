// The five programs' end-to-end runs under valgrind memcheck: successes,
// every kind of failure report, and the replace-by-rename store. A run
// passes when it ends with its usual status and valgrind saw no invalid
// access, no use of an uninitialised value and no leak.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fault_support.hpp"
#include "files.hpp"
#include "run_program.hpp"

namespace {

using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;

const std::string kValgrind = EMBLEMWRIGHT_VALGRIND;
const std::string kIcon = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";
constexpr int kValgrindFound = 99;  // valgrind's exit status when it reported errors

struct Case {
  int line;
  std::string program;
  std::vector<std::string> args;
  int status;
  std::string output;      // the file a successful run writes
  bool sampleIcon = true;  // place the icon the samples read
};

void runUnderMemcheck(const Case& c) {
  TempDir dir, logs;
  if (c.sampleIcon) {
    // The three icon samples read this relative path.
    std::filesystem::create_directories(dir.file("C:/Users/Admin/Desktop"));
    std::filesystem::copy_file(kIcon, dir.file("C://Users/Admin/Desktop/lumen.png"));
  }
  testsupport::writeFile(dir.file("previous.svg"), "<svg>previous</svg>");
  std::vector<std::string> args = {"--tool=memcheck",
                                   "--error-exitcode=" + std::to_string(kValgrindFound),
                                   "--leak-check=full",
                                   "--show-leak-kinds=definite,indirect,possible",
                                   "--errors-for-leak-kinds=definite,indirect,possible",
                                   "--log-file=" + logs.file("memcheck.log"),
                                   c.program};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult run = testsupport::runProgram(kValgrind, args, dir.path());
  const std::string log = readFile(logs.file("memcheck.log"));
  EXPECT_EQ(run.status, c.status) << run.err << "\n" << log;
  EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
  if (c.status == 0) {
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir.file(c.output)).rfind("<svg", 0), 0u);
  } else {
    EXPECT_EQ(faults::splitReport(run.err).rest.rfind("Error: unhandled exception: ", 0), 0u) << run.err;
  }
}

// Why valgrind cannot check these programs, or "" when it can. Valgrind
// 3.19 gives up on the DWARF 5 debug information clang++ 14 writes; the
// release build carries none and is what scripts/test_hardening.sh checks.
std::string whyNotValgrind() {
  if (faults::kAddressSanitizer) return "valgrind cannot run AddressSanitizer builds";
  if (kValgrind.empty()) return "valgrind is missing";
  TempDir logs;
  const RunResult probe = testsupport::runProgram(
      kValgrind, {"--log-file=" + logs.file("probe.log"), BADGE_CLI, "--filename=/dev/null"}, logs.path());
  const std::string log = readFile(logs.file("probe.log"));
  if (log.find("debuginfo reader") != std::string::npos)
    return "valgrind cannot read the debug information here";
  return "";
}

TEST(Memcheck, EveryProgramRunsClean) {
  if (const std::string why = whyNotValgrind(); !why.empty()) GTEST_SKIP() << why;
  const Case kCases[] = {
      {__LINE__, BADGE_CLI, {}, 0, "CLI.svg"},
      {__LINE__,
       BADGE_CLI,
       {"--label=tests", "--value=<128> & 'passed'", "--style=flat square", "--width=160", "--font_size=11",
        "--image_path=" + kIcon, "--image_color=#abc", "--filename=previous.svg"},
       0,
       "previous.svg"},
      {__LINE__, BADGE_CLI, {"--width=abc"}, 1, ""},
      {__LINE__, BADGE_CLI, {"--width=9223372036854775808"}, 1, ""},
      {__LINE__, BADGE_CLI, {"--width=-9223372036854775808"}, 1, ""},
      {__LINE__, BADGE_CLI, {"--image_path=missing.png"}, 1, ""},
      {__LINE__, BADGE_CLI, {"--filename=missing/CLI.svg"}, 1, ""},
      {__LINE__, SAMPLE_SHADOW, {}, 0, "sample_shadow.svg"},
      {__LINE__, SAMPLE_CUSTOM_FONT, {}, 0, "sample_custom_font.svg"},
      {__LINE__, SAMPLE_FONT_SIZE, {}, 0, "sample_font_size.svg"},
      {__LINE__, SAMPLE_HELLO, {}, 0, "sample_hello.svg"},
      {__LINE__, SAMPLE_HELLO, {}, 1, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    runUnderMemcheck(c);
  }
}

}  // namespace
