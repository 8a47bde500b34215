// write on POSIX: permissions, links, devices, the umask, and the signals
// a failed write sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "emblemwright/badge.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/render.hpp"
#include "files.hpp"
#include "write_support.hpp"

namespace {

using emblemwright::Revision;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

bool runningAsRoot() { return ::geteuid() == 0; }

TEST(Write, TrailingSlashNamesADirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  expectIOError([&] { emblemwright::write(plainBadge(), dir.file("sub/")); },
                "cannot open `" + dir.file("sub/") + "` for writing: errno: 21 `Is a directory`");
  EXPECT_TRUE(listDir(dir.file("sub")).empty());
}

TEST(Write, PermissionsAreRespected) {
  if (runningAsRoot()) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  // A read-only file is not replaced behind its owner's back.
  const std::string locked = dir.file("locked.svg");
  writeFile(locked, "keep");
  ::chmod(locked.c_str(), 0444);
  expectIOError([&] { emblemwright::write(plainBadge(), locked); },
                "cannot open `" + locked + "` for writing: errno: 13 `Permission denied`");
  EXPECT_EQ(readFile(locked), "keep");
  // A read-only directory takes no new file.
  std::filesystem::create_directory(dir.file("ro"));
  ::chmod(dir.file("ro").c_str(), 0555);
  expectIOError([&] { emblemwright::write(plainBadge(), dir.file("ro/badge.svg")); },
                "cannot open `" + dir.file("ro/badge.svg") + "` for writing: errno: 13 `Permission denied`");
  EXPECT_TRUE(listDir(dir.file("ro")).empty());
}

TEST(Write, WritableFileInReadOnlyDirectoryIsWrittenInPlace) {
  if (runningAsRoot()) GTEST_SKIP() << "root ignores the directory's permissions";
  TempDir dir;
  std::filesystem::create_directory(dir.file("ro"));
  const std::string path = dir.file("ro/badge.svg");
  writeFile(path, "old");
  ::chmod(dir.file("ro").c_str(), 0555);
  emblemwright::write(plainBadge(), path, Revision::v2);
  EXPECT_EQ(readFile(path), emblemwright::toSvg(plainBadge(), Revision::v2));
}

TEST(Write, FullDeviceIsReportedNotSuccess) {
  if (!testsupport::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  expectIOError([&] { emblemwright::write(plainBadge(), "/dev/full"); },
                "errno: 28 `No space left on device`");
}

TEST(Write, ReplacingKeepsPermissionBitsAndLinks) {
  TempDir dir;
  const std::string target = dir.file("target.svg");
  writeFile(target, "old");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink("target.svg", dir.file("link.svg"));
  emblemwright::write(plainBadge(), dir.file("link.svg"), Revision::v2);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.svg")));
  EXPECT_EQ(readFile(target), emblemwright::toSvg(plainBadge(), Revision::v2));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"link.svg", "target.svg"}));
}

// The file that replaces the old one is made with the old permission bits
// and given the rest afterwards: whatever the umask took away, the set-id
// and sticky bits, and nothing more than the old file had.
TEST(Write, ReplacingKeepsTheModeWhateverTheUmask) {
  struct Case {
    int line;
    mode_t mode, umask;
  };
  const Case kCases[] = {{__LINE__, 0640, 022}, {__LINE__, 0666, 022}, {__LINE__, 0600, 077},
                         {__LINE__, 0604, 0},   {__LINE__, 0444, 022}, {__LINE__, 02664, 002},
                         {__LINE__, 0000, 022}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const std::string target = dir.file("badge.svg");
    writeFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    // A file its owner may not write is not replaced unless root runs.
    if ((c.mode & 0200) == 0 && !runningAsRoot()) continue;
    const mode_t mask = ::umask(c.umask);
    emblemwright::write(plainBadge(), target, Revision::v2);
    ::umask(mask);
    EXPECT_EQ(readFile(target), emblemwright::toSvg(plainBadge(), Revision::v2));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"badge.svg"});
  }
}

// What a child process checking the store's signals reports by its status.
enum Outcome : int {
  kReported = 0,       // the IOError with the expected text, nothing pending
  kNotRaised = 10,     // the write succeeded
  kOtherMessage = 11,  // an IOError, but not the one expected
  kStillPending = 12,  // the signal waits to be delivered once unmasked
  kMaskChanged = 13,   // the signal mask is not what it was
};

// Runs `store` in a child process that, like a program without the frame,
// leaves SIGPIPE and SIGXFSZ at their defaults, with the file size limit at
// `sizeLimit` bytes; the child checks that the store raised an IOError whose
// message holds `expected` and left no signal behind. The wait status.
int storeInAChild(rlim_t sizeLimit, const std::string& expected, const std::function<void()>& store) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    const struct rlimit limit { sizeLimit, sizeLimit };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
    sigset_t before, after, pending;
    ::sigprocmask(SIG_SETMASK, nullptr, &before);
    int outcome = kNotRaised;
    try {
      store();
    } catch (const failure::IOError& error) {
      outcome = error.message().find(expected) != std::string::npos ? kReported : kOtherMessage;
    }
    ::sigprocmask(SIG_SETMASK, nullptr, &after);
    ::sigpending(&pending);
    if (outcome == kReported && (sigismember(&pending, SIGPIPE) == 1 || sigismember(&pending, SIGXFSZ) == 1))
      outcome = kStillPending;
    for (int sig = 1; sig < SIGRTMIN && outcome == kReported; ++sig) {
      if (sigismember(&before, sig) != sigismember(&after, sig)) outcome = kMaskChanged;
    }
    // Unmasked now: a signal left behind would have ended the child already.
    ::_exit(outcome);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void expectReportedByTheChild(int status) {
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kReported);
}

// A program without the frame (the library's own users) leaves SIGXFSZ at
// its default: a write past the file size limit is an IOError, on every
// path of the store, and the signal the kernel sent with it is never
// delivered, not even once the store has let its mask go.
TEST(Write, FileSizeLimitIsAnErrorWithoutTheFrame) {
  TempDir icons;
  writeFile(icons.file("icon.png"), std::string(256 * 1024, 'i'));
  struct Case {
    int line;
    const char* what;
    bool previous, secondLink, icon;
  };
  const Case kCases[] = {
      {__LINE__, "a new name, through a temporary file", false, false, false},
      {__LINE__, "a new name, with an icon streamed", false, false, true},
      {__LINE__, "replacing by a rename", true, false, false},
      {__LINE__, "replacing by a rename, with an icon streamed", true, false, true},
      {__LINE__, "in place, a file with a second link", true, true, false},
      {__LINE__, "in place, with an icon through a scratch file", true, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string target = dir.file("badge.svg");
    if (c.previous) writeFile(target, "old");
    if (c.secondLink) std::filesystem::create_hard_link(target, dir.file("other.svg"));
    emblemwright::Badge badge = plainBadge();
    if (c.icon) emblemwright::setIcon(badge, icons.file("icon.png"));
    // Room for the old badge, not for the new one.
    expectReportedByTheChild(
        storeInAChild(64, "`File too large`", [&] { emblemwright::write(badge, target); }));
    if (c.previous) {
      EXPECT_EQ(readFile(target), "old");
    } else {
      EXPECT_FALSE(testsupport::exists(target));
    }
  }
}

// The same for a named pipe whose reader goes away: EPIPE, not SIGPIPE.
TEST(Write, PipeWithoutAReaderIsAnErrorWithoutTheFrame) {
  TempDir dir;
  writeFile(dir.file("icon.png"), std::string(1024 * 1024, 'i'));
  const std::string fifo = dir.file("out.svg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading first, so that the child's open for writing finds a
  // reader; it goes once the first bytes have come.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  std::thread closer([&] {
    // Until the child opens the pipe a read finds no writer and ends at once.
    char first;
    for (ssize_t n; (n = ::read(reader, &first, 1)) != 1 && (n == 0 || errno == EINTR);)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(reader);
  });
  emblemwright::Badge badge = plainBadge();
  emblemwright::setIcon(badge, dir.file("icon.png"));
  // The child's copy of the reading end would keep the pipe read.
  const int status = storeInAChild(RLIM_INFINITY, "`Broken pipe`", [&] {
    ::close(reader);
    emblemwright::write(badge, fifo);
  });
  closer.join();
  expectReportedByTheChild(status);
}

TEST(Write, NewFileGetsTheUsualPermissions) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  emblemwright::write(plainBadge(), dir.file("new.svg"));
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("new.svg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
