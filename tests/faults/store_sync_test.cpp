// Durability on request: with sync the store flushes a badge's bytes before
// the rename that shows them, and the folder after it, so that a power
// loss finds the old badge or the whole new one; a Store flushes each folder
// once, at finish. Without sync nothing is flushed. The calls that flush and
// rename are interposed here and recorded in order, with the file each one
// was given, so the test sees what the disk would be told and when.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emblemwright/render.hpp"
#include "emblemwright/store.hpp"
#include "expect_failure.hpp"
#include "files.hpp"

namespace {

std::vector<std::string>& calls() {
  static std::vector<std::string> recorded;
  return recorded;
}
bool recording = false;
int failFolderFlush = 0;  // the errno fsync of a directory gives, or 0

// The path the kernel has for `fd`, as the test sees its own folder.
std::string nameOf(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "?";
}

std::string nameAt(int dir, const char* name) {
  return dir == AT_FDCWD ? std::string(name) : nameOf(dir) + "/" + name;
}

void record(const std::string& call) {
  if (recording) calls().push_back(call);
}

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  record("fsync " + nameOf(fd));
  if (failFolderFlush != 0 && std::filesystem::is_directory(nameOf(fd))) {
    errno = failFolderFlush;
    return -1;
  }
  static const auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  record("fdatasync " + nameOf(fd));
  static const auto real = next<int (*)(int)>("fdatasync");
  return real(fd);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  record("rename " + nameAt(fromDir, from) + " " + nameAt(toDir, to));
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromDir, from, toDir, to);
}

// Naming an unnamed file is a rename too, as far as the disk is concerned.
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
  std::string source = nameAt(fromDir, from);
  if (source.rfind("/proc/self/fd/", 0) == 0) source = nameOf(std::stoi(source.substr(14)));
  record("rename " + source + " " + nameAt(toDir, to));
  static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return real(fromDir, from, toDir, to, flags);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  record("rename " + nameAt(fromDir, from) + " " + nameAt(toDir, to));
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"

namespace {

using emblemwright::Revision;
using emblemwright::StoreOptions;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

emblemwright::Badge plainBadge() {
  return emblemwright::newBadge("Build", "ok", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121", 120,
                                20);
}

const std::string& document() {
  static const std::string text = emblemwright::toSvg(plainBadge(), Revision::v2);
  return text;
}

// Records the calls made while it lives.
class Recording {
 public:
  Recording() {
    ::calls().clear();
    recording = true;
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording() { recording = false; }
  std::vector<std::string> calls() const { return ::calls(); }
};

std::string temporaryOf(const std::string& dir, const std::string& base) {
  return dir + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-0";
}

enum class Before { nothing, file, hardLinked };

TEST(StoreSync, TheBytesBeforeTheRenameAndTheFolderAfterIt) {
  struct Case {
    int line;
    Before before;
    bool sync;
    bool rename;  // else written in place
  };
  const Case kCases[] = {
      {__LINE__, Before::nothing, true, true},     {__LINE__, Before::file, true, true},
      {__LINE__, Before::hardLinked, true, false}, {__LINE__, Before::nothing, false, true},
      {__LINE__, Before::file, false, true},       {__LINE__, Before::hardLinked, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const std::string target = dir.file("b.svg");
    if (c.before != Before::nothing) writeFile(target, "old");
    if (c.before == Before::hardLinked) {
      ASSERT_EQ(::link(target.c_str(), dir.file("b2.svg").c_str()), 0);
    }
    std::vector<std::string> seen;
    {
      const Recording recorded;
      emblemwright::write(plainBadge(), target, Revision::v2, StoreOptions{c.sync});
      seen = recorded.calls();
    }
    std::vector<std::string> expected;
    const std::string temporary = temporaryOf(dir.path(), "b.svg");
    if (c.rename) {
      if (c.sync) expected.push_back("fdatasync " + temporary);
      expected.push_back("rename " + temporary + " " + target);
      if (c.sync) expected.push_back("fsync " + dir.path());
    } else if (c.sync) {
      expected.push_back("fdatasync " + target);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(readFile(target), document());
  }
}

// A Store flushes each badge before its rename, and each folder once, at
// finish: a batch pays one folder flush per folder, not one per badge.
TEST(StoreSync, AStoreFlushesEachFolderOnceAtFinish) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("a"));
  std::filesystem::create_directory(dir.file("b"));
  writeFile(dir.file("a/2.svg"), "old");
  const std::vector<std::string> names = {"a/1.svg", "a/2.svg", "b/3.svg", "a/4.svg"};
  emblemwright::Store store(StoreOptions{true});
  std::vector<std::string> whileWriting, atFinish;
  {
    const Recording recorded;
    for (const std::string& name : names) store.write(plainBadge(), dir.file(name), Revision::v2);
    whileWriting = recorded.calls();
  }
  {
    const Recording recorded;
    store.finish();
    atFinish = recorded.calls();
  }
  // Every rename shows a file flushed before it; no folder is flushed yet.
  int renames = 0;
  for (std::size_t i = 0; i < whileWriting.size(); ++i) {
    const std::string& call = whileWriting[i];
    EXPECT_NE(call.rfind("fsync ", 0), 0u) << call;
    if (call.rfind("rename ", 0) != 0) continue;
    ++renames;
    const std::string from = call.substr(7, call.rfind(' ') - 7);
    ASSERT_GT(i, 0u);
    EXPECT_EQ(whileWriting[i - 1], "fdatasync " + from);
  }
  EXPECT_GE(renames, 4);
  EXPECT_EQ(atFinish, (std::vector<std::string>{"fsync " + dir.file("a"), "fsync " + dir.file("b")}));
  for (const std::string& name : names) EXPECT_EQ(readFile(dir.file(name)), document());
  // Nothing is left to flush.
  const Recording recorded;
  store.finish();
  EXPECT_TRUE(recorded.calls().empty());
}

// A folder that cannot be flushed is reported by name; the badge is in
// place all the same, as the rename went through before.
TEST(StoreSync, AFolderThatCannotBeFlushedIsReported) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  failFolderFlush = EIO;
  testsupport::expectFailure(
      [&] { emblemwright::write(plainBadge(), dir.file("out/b.svg"), Revision::v2, StoreOptions{true}); },
      "IOError", "cannot sync folder `" + dir.file("out") + "`: errno: 5 `Input/output error`", "raiseEIO");
  failFolderFlush = 0;
  EXPECT_EQ(readFile(dir.file("out/b.svg")), document());
  EXPECT_EQ(testsupport::listDir(dir.file("out")), std::vector<std::string>{"b.svg"});
}

}  // namespace
