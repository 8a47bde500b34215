// Outputs that are not files: a FIFO nobody reads fails at once instead of
// waiting forever (and stalling a whole batch); one that is read gets the
// badge. A run that still blocked would be stopped by the SIGINT each run
// gets after a few seconds, and fail here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files.hpp"
#include "run_program.hpp"

namespace {

using testsupport::TempDir;
using namespace std::chrono_literals;

TEST(EmblemOutput, AFifoWithoutAReaderFailsAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("out.fifo").c_str(), 0600), 0);
  const auto run = testsupport::runProgram(EMBLEM, {"a", "b", "-o", "out.fifo"}, dir.path(), 5000ms);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "emblem: cannot open `out.fifo` for writing: No such device or address\n");
}

TEST(EmblemOutput, AFifoWithAReaderGetsTheBadge) {
  TempDir dir;
  const std::string fifo = dir.file("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  });
  // The reader is waiting in open() before emblem starts: give it a moment.
  std::this_thread::sleep_for(100ms);
  const auto run = testsupport::runProgram(EMBLEM, {"a", "b", "-o", "out.fifo"}, dir.path(), 5000ms);
  if (run.status != 0) {
    // Free the reader should emblem have failed before opening the FIFO.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(received, testsupport::runProgram(EMBLEM, {"a", "b"}, dir.path()).out);
  EXPECT_EQ(testsupport::listDir(dir.path()), std::vector<std::string>{"out.fifo"});
}

TEST(EmblemOutput, ABatchGoesOnPastAFifoNobodyReads) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("stuck.fifo").c_str(), 0600), 0);
  testsupport::writeFile(dir.file("badges.jsonl"), R"({"label": "a", "value": "b", "output": "stuck.fifo"})"
                                                   "\n"
                                                   R"({"label": "c", "value": "d", "output": "after.svg"})"
                                                   "\n");
  const auto run = testsupport::runProgram(EMBLEM, {"--batch", "badges.jsonl"}, dir.path(), 5000ms);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "emblem: line 1: cannot open `stuck.fifo` for writing: errno: 6 `No such device or address` "
            "[IOError]\n"
            "emblem: 1 written, 1 failed\n");
  EXPECT_TRUE(testsupport::exists(dir.file("after.svg")));
}

// An icon is read within a bound before anything is written: a device
// or a FIFO fed without end is refused there, not streamed onto the disk.
TEST(EmblemOutput, IconsAreReadWithinABound) {
  TempDir dir;
  testsupport::writeFile(dir.file("keep.svg"), "kept");
  const auto zero = testsupport::runProgram(EMBLEM, {"a", "b", "--icon", "/dev/zero", "-o", "keep.svg"},
                                            dir.path(), 5000ms);
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(zero.err, "emblem: icon `/dev/zero` is larger than 1048576 bytes\n");
  EXPECT_EQ(testsupport::readFile(dir.file("keep.svg")), "kept");

  const std::string fifo = dir.file("endless.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    // Once emblem lets go, a write fails with EPIPE: the signal it raises
    // is held by this thread, so that it does not end the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string chunk(65536, 'x');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
  });
  const auto endless = testsupport::runProgram(
      EMBLEM, {"a", "b", "--icon", "endless.fifo", "--max-icon-bytes", "4096", "-o", "keep.svg"}, dir.path(),
      5000ms);
  writer.join();  // its writes fail once emblem has let go
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err, "emblem: icon `endless.fifo` is larger than 4096 bytes\n");
  EXPECT_EQ(testsupport::readFile(dir.file("keep.svg")), "kept");
}

// A PNG's width and height from its IHDR chunk; 0 for anything else.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto big = [&](std::size_t at) {
    unsigned n = 0;
    for (std::size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(png[at + i]);
    return n;
  };
  return {big(16), big(20)};
}

// The width and height of an SVG document's root.
std::pair<unsigned, unsigned> svgSize(const std::string& svg) {
  const std::string root = svg.substr(0, svg.find('>'));
  const auto number = [&](const std::string& name) {
    const std::size_t at = root.find(" " + name + "=\"");
    return at == std::string::npos ? 0u
                                   : static_cast<unsigned>(std::stoul(root.substr(at + name.size() + 3)));
  };
  return {number("width"), number("height")};
}

// PNG by the output's name or by --format, at the scale asked, the same
// picture wherever it goes, and in a batch line too.
TEST(EmblemOutput, PngIsDrawnFromTheSameDocument) {
  TempDir dir;
  const auto svg = testsupport::runProgram(EMBLEM, {"build", "passing"}, dir.path());
  const auto [width, height] = svgSize(svg.out);
  ASSERT_GT(width, 0u);
  const auto named = testsupport::runProgram(EMBLEM, {"build", "passing", "-o", "b.png"}, dir.path());
  if (named.status == 2 && named.err.find("PNG output") != std::string::npos) GTEST_SKIP() << named.err;
  ASSERT_EQ(named.status, 0) << named.err;
  const std::string png = testsupport::readFile(dir.file("b.png"));
  EXPECT_EQ(pngSize(png), std::make_pair(width * 2, height * 2));
  const auto piped = testsupport::runProgram(EMBLEM, {"build", "passing", "--format", "png"}, dir.path());
  EXPECT_EQ(piped.out, png);
  const auto small = testsupport::runProgram(
      EMBLEM, {"build", "passing", "--format=png", "--png-scale", "1", "-o", "b.svg"}, dir.path());
  EXPECT_EQ(small.status, 0) << small.err;
  EXPECT_EQ(pngSize(testsupport::readFile(dir.file("b.svg"))), std::make_pair(width, height));
  const auto upper = testsupport::runProgram(EMBLEM, {"build", "passing", "-o", "B.PNG"}, dir.path());
  EXPECT_EQ(testsupport::readFile(dir.file("B.PNG")), png);

  testsupport::writeFile(
      dir.file("b.jsonl"),
      R"({"label": "build", "value": "passing", "output": "line.png"})"
      "\n"
      R"({"label": "build", "value": "passing", "format": "png", "png_scale": 1, "output": "l"})"
      "\n"
      R"({"label": "build", "value": "passing", "format": "gif", "output": "g"})"
      "\n");
  const auto batch = testsupport::runProgram(EMBLEM, {"--batch", "b.jsonl"}, dir.path());
  // (Under ASan the leak checker may add its summary of the font cache's.)
  EXPECT_TRUE(batch.err.starts_with(
      "emblem: line 3: invalid format 'gif': expected svg or png\nemblem: 2 written, 1 failed\n"))
      << batch.err;
  EXPECT_EQ(testsupport::readFile(dir.file("line.png")), png);
  EXPECT_EQ(pngSize(testsupport::readFile(dir.file("l"))), std::make_pair(width, height));
}

// How many times a run flushed a file or folder to the disk.
int flushesOf(const TempDir& dir, const std::vector<std::string>& args) {
  // LeakSanitizer cannot run under a tracer.
  std::vector<std::string> all = {
      "-f", "-qq",     "-E",  "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=fsync,fdatasync",
      "-o", "flushes", EMBLEM};
  all.insert(all.end(), args.begin(), args.end());
  const auto run = testsupport::runProgram(STRACE, all, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string trace = testsupport::readFile(dir.file("flushes"));
  int flushes = 0;
  for (std::size_t at = trace.find("sync("); at != std::string::npos; at = trace.find("sync(", at + 1))
    ++flushes;
  std::filesystem::remove(dir.file("flushes"));
  return flushes;
}

// --sync and a batch line's sync reach the store: the badge's bytes and
// its folder are flushed, a batch's folder once; without it nothing is.
TEST(EmblemOutput, SyncFlushesTheBadgeAndItsFolder) {
  if (std::string(STRACE).empty()) GTEST_SKIP() << "strace is missing";
  TempDir dir;
  EXPECT_EQ(flushesOf(dir, {"a", "b", "-o", "plain.svg"}), 0);
  EXPECT_EQ(flushesOf(dir, {"a", "b", "-o", "synced.svg", "--sync"}), 2);
  testsupport::writeFile(dir.file("b.jsonl"),
                         R"({"label": "a", "value": "1", "output": "one.svg", "sync": true})"
                         "\n"
                         R"({"label": "a", "value": "2", "output": "two.svg", "sync": true})"
                         "\n"
                         R"({"label": "a", "value": "3", "output": "three.svg"})"
                         "\n");
  EXPECT_EQ(flushesOf(dir, {"--batch", "b.jsonl"}), 3);  // two badges, then their folder
  EXPECT_TRUE(testsupport::exists(dir.file("three.svg")));
}

}  // namespace
