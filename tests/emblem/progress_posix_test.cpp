// The progress bar: drawn for a long batch on a terminal, never on a pipe.
// The terminal is a pseudo-terminal that script(1) puts the program on; the
// same batch through a pipe must then show no trace of the bar, which proves
// the batch ran long enough for the bar to matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.hpp"
#include "run_program.hpp"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

constexpr int kLines = 25000;

// A batch of new files in `folder`, long enough to outlast the bar's quiet
// first second on a fast machine (new files are the store's quickest case).
std::string longBatch(const std::string& folder) {
  std::string lines;
  for (int i = 0; i < kLines; ++i)
    lines += R"({"label": "n", "value": "v", "output": ")" + folder + "/" + std::to_string(i) + ".svg\"}\n";
  return lines;
}

TEST(EmblemBatch, ProgressBarOnlyOnATerminal) {
  TempDir dir;
  for (const char* folder : {"t", "p"}) {
    std::filesystem::create_directory(dir.file(folder));
    testsupport::writeFile(dir.file(std::string(folder) + ".jsonl"), longBatch(folder));
  }
  const std::string summary = "emblem: " + std::to_string(kLines) + " written, 0 failed";

  const RunResult onTerminal = testsupport::runProgram(
      "/usr/bin/script", {"-qec", std::string(EMBLEM) + " --batch t.jsonl", "/dev/null"}, dir.path());
  EXPECT_EQ(onTerminal.status, 0) << onTerminal.err;
  EXPECT_NE(onTerminal.out.find("\r[="), std::string::npos) << "no bar drawn";
  EXPECT_NE(onTerminal.out.find("/" + std::to_string(kLines)), std::string::npos);
  EXPECT_NE(onTerminal.out.find(summary), std::string::npos);

  const RunResult onPipe = testsupport::runProgram(EMBLEM, {"--batch", "p.jsonl"}, dir.path());
  EXPECT_EQ(onPipe.status, 0);
  EXPECT_EQ(onPipe.err, summary + "\n");
}

}  // namespace
