// write on POSIX: permissions, links, devices and the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
