// The Windows file layer on its own: UTF-8 names through the wide calls,
// Win32 errors as errno numbers with the C runtime's texts, and the store
// over it (what it keeps, what it leaves behind, what it refuses).
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "file_io.hpp"
#include "files.hpp"
#include "icon.hpp"
#include "expect_failure.hpp"
#include "process_win32.hpp"

namespace {

using emblemwright::internal::readIcon;
using emblemwright::internal::storeFile;
using testsupport::narrow;
using testsupport::TempDir;
using testsupport::widen;

void expectIOError(const std::function<void()>& action, const std::string& message) {
  testsupport::expectFailure(action, "IOError", message);
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(widen(dir))))
    names.push_back(narrow(entry.path().filename().wstring()));
  std::sort(names.begin(), names.end());
  return names;
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

TEST(WindowsFileIo, Utf8NamesReachTheFileSystemAsUtf16) {
  TempDir dir;
  const std::string name =
      "b\xC3\xA4"
      "dge-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x98\x80.svg";
  storeFile(dir.file(name), "a\nb");
  std::vector<std::wstring> wide;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(widen(dir.path()))))
    wide.push_back(entry.path().filename().wstring());
  EXPECT_EQ(wide, std::vector<std::wstring>{L"b\u00e4dge-\u65e5\u672c-\U0001F600.svg"});
  EXPECT_EQ(readIcon(dir.file(name)).view(), "a\nb");
}

TEST(WindowsFileIo, BytesAreStoredAndReadUnchanged) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n\n\x1A\r";
  storeFile(dir.file("all.bin"), bytes);
  EXPECT_EQ(testsupport::readFile(dir.file("all.bin")), bytes);
  EXPECT_EQ(readIcon(dir.file("all.bin")).view(), bytes);
  storeFile(dir.file("empty.bin"), "");
  EXPECT_EQ(readIcon(dir.file("empty.bin")).size, 0u);
}

// Another process holding the file open without letting others write it,
// as an editor does.
class Lock {
 public:
  explicit Lock(const std::string& path)
      : handle_(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() {
    if (held()) CloseHandle(handle_);
  }
  bool held() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(WindowsFileIo, ErrorsReadAsErrnoWithTheRuntimeText) {
  struct Case {
    int line;
    bool store;        // storeFile, else readIcon
    std::string name;  // inside the test folder
    std::string message;
  };
  const std::string kNoEntry = ": errno: 2 `No such file or directory`";
  const std::string kDirectory = ": errno: 21 `Is a directory`";
  const Case kCases[] = {
      {__LINE__, false, "missing.png", kNoEntry},
      {__LINE__, false, "missing/icon.png", kNoEntry},
      {__LINE__, false, "", kNoEntry},
      {__LINE__, true, "missing/badge.svg", kNoEntry},
      {__LINE__, false, "sub", kDirectory},
      {__LINE__, true, "sub", kDirectory},
      {__LINE__, true, "sub/", kDirectory},
      {__LINE__, true, "sub\\", kDirectory},
      {__LINE__, true, "locked.svg", ": errno: 13 `Permission denied`"},
      {__LINE__, true, "bad?name.svg", ": errno: 22 `Invalid argument`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    std::filesystem::create_directory(std::filesystem::path(widen(dir.file("sub"))));
    testsupport::writeFile(dir.file("locked.svg"), "kept");
    const std::string path = c.name.empty() ? std::string() : dir.file(c.name);
    {
      const Lock lock(dir.file("locked.svg"));
      ASSERT_TRUE(lock.held());
      if (c.store) {
        expectIOError([&] { storeFile(path, "new"); }, "cannot open `" + path + "` for writing" + c.message);
      } else {
        expectIOError([&] { readIcon(path); }, "cannot open icon `" + path + "`" + c.message);
      }
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"locked.svg", "sub"}));
    EXPECT_EQ(testsupport::readFile(dir.file("locked.svg")), "kept");
  }
}

TEST(WindowsFileIo, ReadOnlyFileIsNotReplaced) {
  TempDir dir;
  const std::string target = dir.file("read-only.svg");
  testsupport::writeFile(target, "kept");
  ASSERT_TRUE(SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_READONLY));
  const HANDLE probe = CreateFileW(widen(target).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    // Wine keeps the flag as missing write permission, which root ignores.
    CloseHandle(probe);
    SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "the read-only flag is not enforced here";
  }
  expectIOError([&] { storeFile(target, "new"); },
                "cannot open `" + target + "` for writing: errno: 13 `Permission denied`");
  EXPECT_EQ(testsupport::readFile(target), "kept");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"read-only.svg"});
  SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFileIo, ReplaceLeavesNoTemporaryFileAndKeepsHiddenFlag) {
  TempDir dir;
  const std::string target = dir.file("badge.svg");
  storeFile(target, "first");
  SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_HIDDEN);
  storeFile(target, "second");
  EXPECT_EQ(readIcon(target).view(), "second");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"badge.svg"});
  EXPECT_NE(attributesOf(target) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(WindowsFileIo, FileOpenForReadingIsReplacedWhole) {
  // A viewer may hold the badge open. Whether Windows lets the rename
  // through depends on its version; when it refuses, the file is written in
  // place. Either way the new bytes are there and no temporary file is left.
  TempDir dir;
  const std::string target = dir.file("open.svg");
  storeFile(target, "first, and longer");
  const HANDLE reader = CreateFileW(widen(target).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  storeFile(target, "second");
  CloseHandle(reader);
  EXPECT_EQ(readIcon(target).view(), "second");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"open.svg"});
}

// Both names of a hard-linked file show the new bytes: it is written in
// place, cut to the new length only after they are in.
TEST(WindowsFileIo, HardLinksShareTheNewBytes) {
  TempDir dir;
  const std::string first = dir.file("e.svg"), second = dir.file("e2.svg");
  storeFile(first, std::string(5000, 'o'));
  ASSERT_TRUE(CreateHardLinkW(widen(second).c_str(), widen(first).c_str(), nullptr));
  storeFile(first, "new");
  EXPECT_EQ(readIcon(first).view(), "new");
  EXPECT_EQ(readIcon(second).view(), "new");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"e.svg", "e2.svg"}));
}

// A file written in place while another writer holds it locked: the store
// waits for the lock instead of writing between that writer's bytes.
TEST(WindowsFileIo, InPlaceWriteWaitsForAnotherWritersLock) {
  TempDir dir;
  const std::string first = dir.file("e.svg"), second = dir.file("e2.svg");
  storeFile(first, "old");
  ASSERT_TRUE(CreateHardLinkW(widen(second).c_str(), widen(first).c_str(), nullptr));
  const HANDLE other = CreateFileW(widen(first).c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
  std::thread releaser([other] {
    Sleep(300);
    OVERLAPPED range{};
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &range);
  });
  storeFile(first, "new, and longer than the old bytes");
  releaser.join();
  CloseHandle(other);
  EXPECT_EQ(readIcon(second).view(), "new, and longer than the old bytes");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"e.svg", "e2.svg"}));
}

// The access list of `path` as SDDL text ("D:P(A;;FA;;;WD)"), or "".
std::wstring accessListOf(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  std::wstring wide = widen(path);
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS)
    return L"";
  LPWSTR text = nullptr;
  std::wstring result;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                           DACL_SECURITY_INFORMATION, &text, nullptr)) {
    result = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}

// A file given an access list of its own keeps it when replaced.
TEST(WindowsFileIo, AccessListSurvivesAReplace) {
  TempDir dir;
  const std::string target = dir.file("shared.svg");
  storeFile(target, "first");
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)(A;;FR;;;BU)",
                                                                   SDDL_REVISION_1, &wanted, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted));
  std::wstring wide = widen(target);
  const DWORD set = SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                          nullptr, nullptr, dacl, nullptr);
  LocalFree(wanted);
  const std::wstring before = accessListOf(target);
  if (set != ERROR_SUCCESS || before.find(L"(A;;FR;;;BU)") == std::wstring::npos)
    GTEST_SKIP() << "access lists are not kept by this file system";
  storeFile(target, "second");
  EXPECT_EQ(readIcon(target).view(), "second");
  EXPECT_EQ(accessListOf(target), before);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shared.svg"});
}

// A run that was killed leaves its temporary file; the next run for the
// same name removes it when its process is gone, never a live one's.
TEST(WindowsFileIo, LeftoversOfDeadRunsAreRemoved) {
  TempDir dir;
  const std::string live = std::to_string(GetCurrentProcessId());
  // Windows process ids are multiples of four and far below this one.
  const std::string dead = "4294967292";
  for (const std::string& name : std::vector<std::string>{
           ".badge.svg.tmp-" + dead + "-0", ".badge.svg.tmp-" + live + "-0", ".other.svg.tmp-" + dead + "-0"})
    testsupport::writeFile(dir.file(name), "left");
  storeFile(dir.file("badge.svg"), "new");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".badge.svg.tmp-" + live + "-0",
                                                           ".other.svg.tmp-" + dead + "-0", "badge.svg"}));
}

// A dangling link: the file it names is created through it, the link kept.
TEST(WindowsFileIo, DanglingLinkCreatesTheFileItNames) {
  TempDir dir;
  auto makeLink = [&](const std::string& link, const std::string& target) {
    return CreateSymbolicLinkW(widen(dir.file(link)).c_str(), widen(dir.file(target)).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
  };
  if (!makeLink("probe.lnk", "probe.target")) GTEST_SKIP() << "symbolic links cannot be made here";
  // The store leaves following the link to the system; see that it does.
  const HANDLE probe = CreateFileW(widen(dir.file("probe.lnk")).c_str(), GENERIC_WRITE, 0, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(probe, INVALID_HANDLE_VALUE);
  CloseHandle(probe);
  const bool followed = attributesOf(dir.file("probe.target")) != INVALID_FILE_ATTRIBUTES;
  DeleteFileW(widen(dir.file("probe.lnk")).c_str());
  DeleteFileW(widen(dir.file("probe.target")).c_str());
  if (!followed) GTEST_SKIP() << "opening a dangling link here does not create the file it names";
  ASSERT_TRUE(makeLink("link.svg", "target.svg"));
  storeFile(dir.file("link.svg"), "new");
  EXPECT_EQ(readIcon(dir.file("target.svg")).view(), "new");
  EXPECT_NE(attributesOf(dir.file("link.svg")) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

TEST(WindowsFileIo, DevicesAreWrittenAndReadDirectly) {
  storeFile("NUL", "into the void");
  EXPECT_EQ(readIcon("NUL").size, 0u);
}

TEST(WindowsFileIo, DriveRelativeNameGetsItsTemporaryFileOnTheSameDrive) {
  // "X:name" is relative to the current folder of drive X.
  TempDir dir;
  const std::wstring previous = std::filesystem::current_path().wstring();
  std::filesystem::current_path(std::filesystem::path(widen(dir.path())));
  const std::wstring drive = std::filesystem::current_path().wstring().substr(0, 2);
  storeFile(narrow(drive) + "drive.svg", "x");
  std::filesystem::current_path(std::filesystem::path(previous));
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"drive.svg"});
}

}  // namespace
