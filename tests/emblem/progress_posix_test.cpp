// The progress bar: drawn for a batch that outlasts a second on a terminal,
// never when standard error is a pipe. The terminal is a pseudo-terminal
// that script(1) puts the program on. The batch arrives through a pipe from
// a producer that pauses between its two lines, so it lasts long enough on
// any machine, however fast.
#include <gtest/gtest.h>

#include <string>

#include "files.hpp"
#include "run_program.hpp"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

constexpr const char* kSlowProducer =
    "printf '%s\\n' '{\"label\": \"a\", \"value\": \"1\", \"output\": \"a.svg\"}'\n"
    "sleep 1.5\n"
    "printf '%s\\n' '{\"label\": \"b\", \"value\": \"2\", \"output\": \"b.svg\"}'\n";

TEST(EmblemBatch, ProgressBarOnlyOnATerminal) {
  TempDir dir;
  testsupport::writeFile(dir.file("produce.sh"), kSlowProducer);
  const std::string pipeline = "sh produce.sh | '" + std::string(EMBLEM) + "' --batch -";

  const RunResult onTerminal = testsupport::runProgram("/usr/bin/script", {"-qec", pipeline, "/dev/null"},
                                                       dir.path());
  EXPECT_EQ(onTerminal.status, 0) << onTerminal.err;
  EXPECT_NE(onTerminal.out.find("\r[ 2 badges ]"), std::string::npos) << onTerminal.out;
  EXPECT_NE(onTerminal.out.find("emblem: 2 written, 0 failed"), std::string::npos);

  const RunResult onPipe = testsupport::runProgram("/bin/sh", {"-c", pipeline}, dir.path());
  EXPECT_EQ(onPipe.status, 0);
  EXPECT_EQ(onPipe.err, "emblem: 2 written, 0 failed\n");
  EXPECT_EQ(onPipe.out, "");
}

}  // namespace
