// The store never resolves the output name itself: every call that could
// (readlink, readlinkat, realpath, canonicalize_file_name) is interposed
// here and recorded, and the store is run over each kind of name. Resolving
// the name in user space and opening the result is what lets a link planted
// by another user slip past the kernel's protected_symlinks check.
//
// The definitions below take the place of the C library's for every call
// made from this program and the libraries it loads, then pass the call on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "emblemwright/render.hpp"
#include "files.hpp"

namespace {

std::mutex callsLock;
std::vector<std::string>& calls() {
  static std::vector<std::string> recorded;
  return recorded;
}

void record(const char* function, const char* path) {
  const std::lock_guard<std::mutex> hold(callsLock);
  calls().push_back(std::string(function) + " " + (path != nullptr ? path : "(null)"));
}

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t readlink(const char* path, char* buffer, size_t size) noexcept {
  record("readlink", path);
  static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("readlink");
  return real(path, buffer, size);
}

ssize_t readlinkat(int dir, const char* path, char* buffer, size_t size) noexcept {
  record("readlinkat", path);
  static const auto real = next<ssize_t (*)(int, const char*, char*, size_t)>("readlinkat");
  return real(dir, path, buffer, size);
}

char* realpath(const char* path, char* resolved) noexcept {
  record("realpath", path);
  static const auto real = next<char* (*)(const char*, char*)>("realpath");
  return real(path, resolved);
}

char* canonicalize_file_name(const char* path) noexcept {
  record("canonicalize_file_name", path);
  static const auto real = next<char* (*)(const char*)>("canonicalize_file_name");
  return real(path);
}

// The forms a fortified build calls instead.
ssize_t __readlink_chk(const char* path, char* buffer, size_t size, size_t) noexcept {
  return readlink(path, buffer, size);
}

ssize_t __readlinkat_chk(int dir, const char* path, char* buffer, size_t size, size_t) noexcept {
  return readlinkat(dir, path, buffer, size);
}

char* __realpath_chk(const char* path, char* resolved, size_t) noexcept { return realpath(path, resolved); }

}  // extern "C"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

emblemwright::Badge plainBadge() {
  return emblemwright::newBadge("Build", "ok", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121", 120,
                                20);
}

TEST(StoreNeverResolves, TheOutputNameOfAnyKind) {
  // The interposer itself must be in use, or the test proves nothing.
  {
    char buffer[16];
    (void)::readlink("/proc/self/exe-probe", buffer, sizeof buffer);
    const std::lock_guard<std::mutex> hold(callsLock);
    ASSERT_EQ(calls(), std::vector<std::string>{"readlink /proc/self/exe-probe"});
    calls().clear();
  }
  TempDir dir;
  writeFile(dir.file("target.svg"), "old");
  writeFile(dir.file("plain.svg"), "old");
  std::filesystem::create_symlink("target.svg", dir.file("link.svg"));
  std::filesystem::create_symlink("missing.svg", dir.file("dangling.svg"));
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink("sub", dir.file("subLink"));
  struct Case {
    int line;
    std::string name;
  };
  const Case kCases[] = {
      {__LINE__, "plain.svg"},           {__LINE__, "link.svg"},
      {__LINE__, "dangling.svg"},        {__LINE__, "new.svg"},
      {__LINE__, "subLink/through.svg"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    {
      const std::lock_guard<std::mutex> hold(callsLock);
      calls().clear();
    }
    emblemwright::write(plainBadge(), dir.file(c.name));
    const std::lock_guard<std::mutex> hold(callsLock);
    for (const std::string& call : calls()) {
      // The kernel's own record of an open descriptor is fine: it is what
      // the kernel opened, not a name resolved beforehand.
      EXPECT_EQ(call.rfind("readlink /proc/self/fd/", 0), 0u) << call;
    }
  }
  EXPECT_EQ(testsupport::readFile(dir.file("missing.svg")), emblemwright::toSvg(plainBadge()));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.svg")));
  EXPECT_EQ(testsupport::readFile(dir.file("target.svg")), emblemwright::toSvg(plainBadge()));
}

}  // namespace
