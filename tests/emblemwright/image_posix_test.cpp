// Logos judged by real programs: xmllint, a real XML parser, agrees with the
// checker on which documents are well-formed, and rsvg-convert draws a
// recoloured logo in nothing but the asked colour. Logo files read from
// real files, devices and FIFOs fed by other processes, with a bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "files.hpp"
#include "image.hpp"
#include "png_pixels.hpp"
#include "run_program.hpp"
#include "support/expect_failure.hpp"
#include "svg_cases.hpp"

extern char** environ;

namespace {

using emblemwright::internal::describeImage;
using emblemwright::internal::recolouredSvg;
using testsupport::Rgba;

TEST(SvgWellFormed, XmllintAgrees) {
  testsupport::TempDir dir;
  for (const imagetest::SvgCase& c : imagetest::kSvgCases) {
    SCOPED_TRACE(c.line);
    testsupport::writeFile(dir.file("case.svg"), std::string(c.svg));
    const testsupport::RunResult r = testsupport::runProgram(XMLLINT, {"--noout", "--nonet", "case.svg"},
                                                             dir.path());
    // A namespace error is printed, though xmllint may still exit 0.
    const bool wellFormed = r.status == 0 && r.err.empty();
    EXPECT_EQ(wellFormed, c.wellFormed) << r.err;
  }
}

struct Drawn {
  int opaque = 0;  // pixels of the logo
  int other = 0;   // of them, those of another colour
  Rgba sample{};   // one of the other ones
};

// Draws `svg` at 48 by 48 and counts its opaque pixels, and those of them
// that are not `want`.
Drawn draw(const testsupport::TempDir& dir, const std::string& svg, Rgba want) {
  testsupport::writeFile(dir.file("logo.svg"), svg);
  const testsupport::RunResult r = testsupport::runProgram(
      RSVG_CONVERT, {"--width=48", "--height=48", "--output=logo.png", "logo.svg"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const testsupport::Picture picture = testsupport::readPng(dir.file("logo.png"));
  EXPECT_EQ(picture.width, 48u);
  Drawn drawn;
  for (const Rgba& p : picture.pixels) {
    if (p.a < 250) continue;  // edges blend with nothing
    ++drawn.opaque;
    if (std::abs(p.r - want.r) > 2 || std::abs(p.g - want.g) > 2 || std::abs(p.b - want.b) > 2) {
      ++drawn.other;
      drawn.sample = p;
    }
  }
  return drawn;
}

TEST(RecolouredSvg, RsvgDrawsOnlyTheAskedColour) {
  struct Case {
    int line;
    std::string svg;
  };
  const std::string square = "M2 2h20v20H2z";
  const Case kCases[] = {
      {__LINE__, "<svg viewBox=\"0 0 24 24\"><path d=\"" + square + "\"/></svg>"},
      {__LINE__,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><title>x</title>"
       "<path fill=\"#231f20\" d=\"" +
           square + "\"/></svg>"},
      {__LINE__,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
       "<style>.a{fill:#231f20}</style><path class=\"a\" d=\"" +
           square + "\"/></svg>"},
      {__LINE__,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><g fill=\"none\">"
       "<path stroke=\"#111\" stroke-width=\"4\" d=\"" +
           square + "\"/></g></svg>"},
  };
  testsupport::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(describeImage(c.svg).has_value());
    for (const auto& [colour, want] :
         {std::pair{"#e05d44", Rgba{0xe0, 0x5d, 0x44, 255}}, std::pair{"white", Rgba{255, 255, 255, 255}}}) {
      const Drawn drawn = draw(dir, recolouredSvg(c.svg, colour), want);
      EXPECT_GT(drawn.opaque, 400) << colour;
      EXPECT_EQ(drawn.other, 0) << colour << ": e.g. " << int{drawn.sample.r} << "," << int{drawn.sample.g}
                                << "," << int{drawn.sample.b};
    }
  }
}

TEST(RecolouredSvg, RsvgStillDrawsBothColoursOfATwoColourLogo) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
      "<path fill=\"#ff0000\" d=\"M0 0h12v24H0z\"/><path fill=\"#0000ff\" d=\"M12 0h12v24H12z\"/></svg>";
  testsupport::TempDir dir;
  const Drawn red = draw(dir, recolouredSvg(svg, "#00ff00"), Rgba{255, 0, 0, 255});
  EXPECT_GT(red.opaque, 2000);
  EXPECT_GT(red.other, 1000);  // the blue half
  EXPECT_LT(red.other, red.opaque - 1000);
}

std::string fixture(const std::string& name) {
  return std::string(EMBLEMWRIGHT_FIXTURES) + "/images/" + name;
}

TEST(ReadImage, ReadsEachFormatWhole) {
  for (const char* name : {"logo_6x4.png", "logo_6x4.gif", "logo_6x4.jpg", "logo_6x4_lossy.webp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(emblemwright::readImage(fixture(name)), testsupport::readFile(fixture(name)));
  }
}

TEST(ReadImage, RefusesWhatIsNotAnImageNamingTheFile) {
  testsupport::TempDir dir;
  struct Case {
    int line;
    std::string name, bytes;
    std::string_view shownName, found;
  };
  const Case kCases[] = {
      {__LINE__, "x.txt", "hello\n", "x.txt", "text"},
      {__LINE__, "empty.png", "", "empty.png", "nothing"},
      {__LINE__, "page.png", "<!DOCTYPE html><html></html>", "page.png", "HTML"},
      {__LINE__, "cut.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "cut.png", "a truncated PNG"},
      {__LINE__, "bad.svg", "<svg onload=\"x()\"/>", "bad.svg",
       "an SVG document with an event handler attribute `onload` (line 1)"},
      // A name is shown so that it cannot drive the terminal.
      {__LINE__, "\x1b[2J.png", "x", "\\x1b[2J.png", "text"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    testsupport::writeFile(dir.file(c.name), c.bytes);
    testsupport::expectFailure([&] { (void)emblemwright::readImage(dir.file(c.name)); }, "ValueError",
                               "`" + dir.path() + "/" + std::string(c.shownName) +
                                   "` is not an image (found " + std::string(c.found) + ")",
                               "readImage");
  }
}

TEST(ReadImage, FilesThatCannotBeRead) {
  testsupport::TempDir dir;
  testsupport::expectFailure(
      [&] { (void)emblemwright::readImage(dir.file("missing.png")); }, "IOError",
      "cannot open icon `" + dir.file("missing.png") + "`: errno: 2 `No such file or directory`");
  testsupport::expectFailure([&] { (void)emblemwright::readImage(dir.path()); }, "IOError",
                             "cannot open icon `" + dir.path() + "`: errno: 21 `Is a directory`");
  // Reading this process's memory from address 0 fails once opened.
  testsupport::expectFailure([&] { (void)emblemwright::readImage("/proc/self/mem"); }, "IOError",
                             "cannot read icon `/proc/self/mem`: errno: 5 `Input/output error`", "readImage");
}

TEST(ReadImage, TheLimitIsExactForRegularFiles) {
  const std::string path = fixture("logo_6x4.png");
  const std::size_t size = testsupport::readFile(path).size();
  EXPECT_EQ(emblemwright::readImage(path, size).size(), size);
  testsupport::expectFailure([&] { (void)emblemwright::readImage(path, size - 1); }, "ValueError",
                             "icon `" + path + "` is larger than " + std::to_string(size - 1) + " bytes",
                             "readImage");
}

// What this process has read so far, as the kernel counts it, and how
// much of that count this look itself will add.
struct ReadCount {
  std::uint64_t total = 0;
  std::uint64_t ownRead = 0;
};

ReadCount bytesReadByThisProcess() {
  const int fd = ::open("/proc/self/io", O_RDONLY);
  char text[4096];
  std::size_t size = 0;
  for (ssize_t n; (n = ::read(fd, text + size, sizeof text - size)) > 0;) size += static_cast<std::size_t>(n);
  ::close(fd);
  const std::string_view io(text, size);
  const std::size_t at = io.find("rchar: ");
  return {at == std::string_view::npos ? 0 : std::stoull(std::string(io.substr(at + 7))), size};
}

TEST(ReadImage, ADeviceWithoutEndIsReadOnlyToTheLimit) {
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1000}, emblemwright::kDefaultImageLimit}) {
    SCOPED_TRACE(limit);
    const ReadCount before = bytesReadByThisProcess();
    testsupport::expectFailure([&] { (void)emblemwright::readImage("/dev/zero", limit); }, "ValueError",
                               "icon `/dev/zero` is larger than " + std::to_string(limit) + " bytes",
                               "readImage");
    EXPECT_EQ(bytesReadByThisProcess().total - before.total - before.ownRead, limit + 1);
  }
}

// A process that writes into a FIFO: `/bin/sh -c script`, its standard
// output the FIFO.
class FifoWriter {
 public:
  FifoWriter(const std::string& fifo, const std::string& script) {
    const std::string command = "exec >'" + fifo + "'; " + script;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
  }
  ~FifoWriter() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  pid_t pid_ = -1;
};

TEST(ReadImage, AFifoIsReadLikeAFile) {
  testsupport::TempDir dir;
  const std::string fifo = dir.file("logo.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FifoWriter writer(fifo, "cat '" + fixture("logo_6x4.png") + "'");
  EXPECT_EQ(emblemwright::readImage(fifo), testsupport::readFile(fixture("logo_6x4.png")));
}

// The reader stops at limit + 1 bytes without waiting for more: a writer
// that gives exactly that many and then holds the FIFO open would block a
// reader that asked for one byte more, until the test timed out.
TEST(ReadImage, AFifoIsReadOnlyToTheLimit) {
  testsupport::TempDir dir;
  const std::string fifo = dir.file("zero");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  constexpr std::size_t kLimit = 300'000;
  {
    const FifoWriter writer(fifo, "head -c " + std::to_string(kLimit + 1) + " /dev/zero; exec sleep 600");
    testsupport::expectFailure([&] { (void)emblemwright::readImage(fifo, kLimit); }, "ValueError",
                               "icon `" + fifo + "` is larger than " + std::to_string(kLimit) + " bytes",
                               "readImage");
  }
  const FifoWriter endless(fifo, "exec cat /dev/zero");
  testsupport::expectFailure([&] { (void)emblemwright::readImage(fifo); }, "ValueError",
                             "icon `" + fifo + "` is larger than 1048576 bytes", "readImage");
}

}  // namespace
