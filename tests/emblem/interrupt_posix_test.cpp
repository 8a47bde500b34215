// Ctrl-C in the middle of a batch: the badges already stored stay whole,
// no temporary file is left behind, and the run ends as every program's
// does, with the signal's message and status 1. The batch comes through a
// FIFO whose writer stays open, so emblem is waiting for more when the
// signal arrives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "files.hpp"
#include "run_program.hpp"

namespace {

using testsupport::TempDir;

TEST(EmblemBatch, InterruptKeepsWhatWasStored) {
  TempDir dir;
  const std::string fifo = dir.file("badges.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    // Without a reader a non-blocking open fails; a program that never
    // started must not hang the test.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 500; ++tries) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    const std::string line = R"({"label": "kept", "value": "whole", "output": "kept.svg"})"
                             "\n";
    (void)::write(fd, line.data(), line.size());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::close(fd);
  });
  const auto run = testsupport::runProgram(EMBLEM, {"--batch", "badges.fifo"}, dir.path(),
                                           std::chrono::milliseconds(1000));
  writer.join();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "SIGINT: Interrupted by Ctrl-C.\n");
  EXPECT_EQ(testsupport::listDir(dir.path()), (std::vector<std::string>{"badges.fifo", "kept.svg"}));
  EXPECT_TRUE(testsupport::readFile(dir.file("kept.svg")).ends_with("</svg>"));
}

}  // namespace
