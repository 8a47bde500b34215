// write: the file holds exactly the document, and no failure ever empties or
// half-writes an existing badge or leaves a stray file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>

#include "emblemwright/render.hpp"
#include "files.hpp"
#include "frame/failure.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::newBadge;
using emblemwright::Revision;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

Badge plainBadge() { return newBadge("Build", "ok", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121", 120, 20); }

// Runs `action`, which must raise IOError with `message` (procname raiseEIO).
template <class Action>
void expectIOError(Action action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no failure";
  } catch (const frame::IOError& e) {
    EXPECT_EQ(e.message(), message);
    EXPECT_EQ(e.site().procname, "raiseEIO");
  }
}

bool runningAsRoot() { return ::geteuid() == 0; }

TEST(Write, FileHoldsExactlyTheDocumentAndReplacesALongerOne) {
  TempDir dir;
  const std::string path = dir.file("badge.svg");
  writeFile(path, std::string(10000, 'x'));
  emblemwright::write(plainBadge(), path, Revision::v2);
  const std::string written = readFile(path);
  EXPECT_EQ(written, emblemwright::toSvg(plainBadge(), Revision::v2));
  EXPECT_EQ(written.front(), '<');
  EXPECT_EQ(written.back(), '>');
  emblemwright::write(plainBadge(), path, Revision::v2);
  EXPECT_EQ(readFile(path), written);
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"badge.svg"});
}

TEST(Write, FailedRenderingTouchesNothing) {
  TempDir dir;
  const std::string existing = dir.file("existing.svg");
  const std::string before = "<svg>previous badge</svg>";
  struct Case {
    int line;
    Badge badge;
  };
  Badge overflow = plainBadge();
  overflow->width = std::numeric_limits<std::int64_t>::min();
  Badge missingIcon = plainBadge();
  emblemwright::setIcon(missingIcon, dir.file("no-such-icon.png"));
  Badge directoryIcon = plainBadge();
  emblemwright::setIcon(directoryIcon, dir.path());
  const Case kCases[] = {{__LINE__, overflow}, {__LINE__, missingIcon}, {__LINE__, directoryIcon}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    writeFile(existing, before);
    EXPECT_THROW(emblemwright::write(c.badge, existing, Revision::v2), frame::Failure);
    EXPECT_EQ(readFile(existing), before);
    EXPECT_THROW(emblemwright::write(c.badge, dir.file("new.svg"), Revision::v2), frame::Failure);
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"existing.svg"});
  }
}

TEST(Write, UnwritableTargetsReportTheErrno) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  expectIOError([&] { emblemwright::write(plainBadge(), dir.file("missing/badge.svg")); },
                "errno: 2 `No such file or directory`");
  expectIOError([&] { emblemwright::write(plainBadge(), dir.file("sub")); }, "errno: 21 `Is a directory`");
  expectIOError([&] { emblemwright::write(plainBadge(), dir.file("sub/")); }, "errno: 21 `Is a directory`");
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"sub"});
  EXPECT_TRUE(listDir(dir.file("sub")).empty());
}

TEST(Write, PermissionsAreRespected) {
  if (runningAsRoot()) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  // A read-only file is not replaced behind its owner's back.
  const std::string locked = dir.file("locked.svg");
  writeFile(locked, "keep");
  ::chmod(locked.c_str(), 0444);
  expectIOError([&] { emblemwright::write(plainBadge(), locked); }, "errno: 13 `Permission denied`");
  EXPECT_EQ(readFile(locked), "keep");
  // A read-only directory takes no new file.
  std::filesystem::create_directory(dir.file("ro"));
  ::chmod(dir.file("ro").c_str(), 0555);
  expectIOError([&] { emblemwright::write(plainBadge(), dir.file("ro/badge.svg")); },
                "errno: 13 `Permission denied`");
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
