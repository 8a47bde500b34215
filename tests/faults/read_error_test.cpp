// An icon that opens and then fails to read after some megabytes, as a
// failing disk or a network file system does. No file system here can be
// made to fail that way on demand, so read() is interposed in this process
// for the one icon file; the store itself runs for real on real files.
// Wherever the output goes, the failure is the reader's "errno: 5", the old
// badge stays whole and no temporary file is left; through a temporary
// file the failure comes midway, after part of the document was written.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/render.hpp"
#include "files.hpp"

namespace {

constexpr std::size_t kFailAfter = 3 << 20;

std::atomic<ino_t> failingInode{0};
std::atomic<std::size_t> readSoFar{0};
// The folder to look at when the read fails, and what it held then.
std::string watchedDir;
std::vector<std::pair<std::string, std::uintmax_t>> heldAtFailure;

void noteFolder() {
  heldAtFailure.clear();
  for (const auto& entry : std::filesystem::directory_iterator(watchedDir)) {
    heldAtFailure.emplace_back(entry.path().filename().string(),
                               entry.is_regular_file() ? entry.file_size() : 0);
  }
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  static const auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(::dlsym(RTLD_NEXT, "read"));
  struct stat info {};
  const ino_t inode = failingInode.load();
  if (inode == 0 || ::fstat(fd, &info) != 0 || info.st_ino != inode) return real(fd, buffer, size);
  if (readSoFar.load() >= kFailAfter) {
    noteFolder();
    errno = EIO;
    return -1;
  }
  const ssize_t got = real(fd, buffer, size);
  if (got > 0) readSoFar += static_cast<std::size_t>(got);
  return got;
}

// The form a fortified build calls instead.
ssize_t __read_chk(int fd, void* buffer, size_t size, size_t) { return read(fd, buffer, size); }

}  // extern "C"

namespace {

using testsupport::listDir;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kPrevious = "<svg>the badge from the last run</svg>";

// A badge whose icon of 8 MiB fails to read after kFailAfter bytes.
class FailingIcon {
 public:
  FailingIcon() : path_(dir_.file("icon.png")) {
    writeFile(path_, std::string(8 << 20, 'i'));
    struct stat info {};
    EXPECT_EQ(::stat(path_.c_str(), &info), 0);
    inode_ = info.st_ino;
    badge_ = emblemwright::newBadge("Build", "ok", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121", 120,
                                    20);
    emblemwright::setIcon(badge_, path_);
  }
  ~FailingIcon() { failingInode = 0; }
  // Stores the badge in `output`, the icon failing midway; the IOError's text.
  std::string storeFailing(const std::string& output, const std::string& folder) const {
    watchedDir = folder;
    heldAtFailure.clear();
    readSoFar = 0;
    failingInode = inode_;
    std::string message = "no failure";
    try {
      emblemwright::write(badge_, output);
    } catch (const failure::IOError& e) {
      EXPECT_EQ(e.site().procname, "raiseEIO");
      message = e.message();
    }
    failingInode = 0;
    return message;
  }

 private:
  TempDir dir_;
  std::string path_;
  ino_t inode_ = 0;
  emblemwright::Badge badge_;
};

// The interposer must be the read the library calls, or nothing is proved.
TEST(IconReadError, TheInterposedReadIsInUse) {
  const FailingIcon icon;
  TempDir dir;
  EXPECT_EQ(icon.storeFailing(dir.file("badge.svg"), dir.path()), "errno: 5 `Input/output error`");
  EXPECT_GE(readSoFar.load(), kFailAfter);
}

TEST(IconReadError, MidwayThroughATemporaryFileLeavesNothingBehind) {
  const FailingIcon icon;
  struct Case {
    int line;
    bool previous;  // a badge to replace, else a new name
  };
  for (const Case& c : {Case{__LINE__, true}, Case{__LINE__, false}}) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    if (c.previous) writeFile(dir.file("badge.svg"), kPrevious);
    EXPECT_EQ(icon.storeFailing(dir.file("badge.svg"), dir.path()), "errno: 5 `Input/output error`");
    // When the read failed, part of the document was in a temporary file.
    bool partial = false;
    for (const auto& [name, size] : heldAtFailure) {
      if (name.rfind(".badge.svg.tmp-", 0) == 0 && size > 0) partial = true;
    }
    EXPECT_TRUE(partial);
    if (c.previous) {
      EXPECT_EQ(readFile(dir.file("badge.svg")), kPrevious);
      EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"badge.svg"});
    } else {
      EXPECT_TRUE(listDir(dir.path()).empty());
    }
  }
}

// Where the badge is written in place the document is made whole first: the
// read fails before the file, or anything beside it, is touched.
TEST(IconReadError, BeforeAWriteInPlaceTouchesNothing) {
  const FailingIcon icon;
  TempDir dir;
  writeFile(dir.file("badge.svg"), kPrevious);
  std::filesystem::create_hard_link(dir.file("badge.svg"), dir.file("other.svg"));
  std::filesystem::create_symlink("missing.svg", dir.file("dangling.svg"));
  for (const char* name : {"badge.svg", "dangling.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(icon.storeFailing(dir.file(name), dir.path()), "errno: 5 `Input/output error`");
    const std::vector<std::string> expected = {"badge.svg", "dangling.svg", "other.svg"};
    std::vector<std::string> atFailure;
    for (const auto& entry : heldAtFailure) atFailure.push_back(entry.first);
    std::sort(atFailure.begin(), atFailure.end());
    EXPECT_EQ(atFailure, expected);
    EXPECT_EQ(readFile(dir.file("other.svg")), kPrevious);
    EXPECT_EQ(listDir(dir.path()), expected);
  }
}

}  // namespace
