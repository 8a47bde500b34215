// Windows file access: whole-file reads and the replace-by-rename store.
// Paths arrive as UTF-8 and are turned into UTF-16 for the wide-character
// Win32 calls, so a name such as "bädge-日本.svg" reaches the file system as
// meant; the narrow calls would read it in the ANSI code page. Win32 errors
// are reported as the C runtime's errno numbers, so a failure reads
// "errno: 2 `No such file or directory`" as it does on POSIX.
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "file_io.hpp"
#include "io_failure.hpp"

namespace emblemwright::internal {
namespace {

constexpr std::size_t kPipeChunk = 64 * 1024;
// ReadFile and WriteFile count in DWORDs; stay well inside one.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// The errno a POSIX program would see for the same cause. Causes that no
// errno names (a failing disk, a lost network share) read as EIO.
int errnoFor(DWORD error) noexcept {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_USER_MAPPED_FILE:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:  // a character Windows refuses in names, such as '?'
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

[[noreturn]] void raiseLastError() { raiseEIO(errnoFor(GetLastError())); }

// Bytes that are not UTF-8 become U+FFFD, as MultiByteToWideChar does by
// default; names built by this system are always valid UTF-8.
std::wstring toWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) raiseEIO(ENAMETOOLONG);
  const int units = static_cast<int>(utf8.size());
  const int wideUnits = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), units, nullptr, 0);
  if (wideUnits <= 0) raiseLastError();
  std::wstring wide(static_cast<std::size_t>(wideUnits), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), units, wide.data(), wideUnits);
  return wide;
}

bool isDirectory(const std::wstring& name) noexcept {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A directory cannot be opened as a file: Windows says "access denied",
// POSIX says EISDIR, and the report should say the latter.
[[noreturn]] void raiseOpenError(const std::wstring& name) {
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && isDirectory(name)) raiseEIO(EISDIR);
  raiseEIO(errnoFor(error));
}

class Handle {
 public:
  explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const noexcept { return handle_; }
  // Closes now and reports the failure: a full disk or a failed network
  // write may only show up here.
  void close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) raiseLastError();
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openExisting(const std::wstring& name, DWORD access) noexcept {
  return CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

void writeAll(HANDLE file, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(left < kMaxTransfer ? left : kMaxTransfer);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) raiseLastError();
    if (written == 0) raiseShortWrite();
    data += written;
    left -= written;
  }
}

void writeDirect(const std::wstring& name, std::string_view text) {
  Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) raiseOpenError(name);
  writeAll(file.get(), text);
  file.close();
}

// The console's Ctrl-C and Ctrl-Break, held back while a temporary file
// exists so that none is left behind. The runtime's SIGINT handler would run
// on a thread of its own and end the process at once; this handler, called
// before the runtime's because it was registered after it, only notes the
// event, and the signal is raised once the complete file is in place.
std::atomic<int> heldSignal{0};

BOOL WINAPI holdInterrupt(DWORD event) {
  if (event == CTRL_C_EVENT) {
    heldSignal.store(SIGINT);
    return TRUE;
  }
  if (event == CTRL_BREAK_EVENT) {
    heldSignal.store(SIGBREAK);
    return TRUE;
  }
  return FALSE;  // closing the console or logging off is not held
}

class InterruptsHeld {
 public:
  InterruptsHeld() noexcept { SetConsoleCtrlHandler(holdInterrupt, TRUE); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld() {
    SetConsoleCtrlHandler(holdInterrupt, FALSE);
    if (const int sig = heldSignal.exchange(0); sig != 0) std::raise(sig);
  }
};

// Removes the temporary file unless the rename consumed it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::wstring name) : name_(std::move(name)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!name_.empty()) DeleteFileW(name_.c_str());
  }
  const std::wstring& name() const noexcept { return name_; }
  void release() noexcept { name_.clear(); }

 private:
  std::wstring name_;
};

// Where the directory part of `name` ends: after its last '/' or '\', or
// after "X:" in a name relative to a drive's current folder ("D:badge.svg").
std::size_t baseStart(const std::wstring& name) noexcept {
  const std::size_t slash = name.find_last_of(L"/\\");
  if (slash != std::wstring::npos) return slash + 1;
  if (name.size() >= 2 && name[1] == L':') return 2;
  return 0;
}

// Writes `text` beside `target` and renames it over `target`. `attributes`
// are those the new file should carry (the hidden and similar flags of the
// file being replaced).
void replaceByRename(const std::wstring& target, std::string_view text, DWORD attributes) {
  const std::size_t start = baseStart(target);
  if (start == target.size()) return writeDirect(target, text);  // names a directory; open reports it

  InterruptsHeld held;
  const std::wstring stem = target.substr(0, start) + L"." + target.substr(start) + L".tmp-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-";
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring tempName;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    tempName = stem + std::to_wstring(attempt);
    handle = CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  // No temporary file can be made here (a folder the user may not add to,
  // holding a file they may write): the render has succeeded, so writing
  // the target itself can only be cut short by a failing disk, which is
  // reported.
  if (handle == INVALID_HANDLE_VALUE) return writeDirect(target, text);

  TemporaryFile temp(tempName);
  Handle file(handle);
  writeAll(file.get(), text);
  file.close();
  if (!MoveFileExW(temp.name().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) raiseLastError();
  temp.release();
}

// The path of the file that an open handle refers to, links resolved.
std::wstring finalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) raiseLastError();
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size);  // too small: `size` is the length needed, the terminator included
  }
}

}  // namespace

FileBytes readWholeFile(std::string_view path) {
  const std::wstring name = toWide(path);
  Handle file(openExisting(name, GENERIC_READ));
  if (!file.valid()) raiseOpenError(name);

  // A file on disk fits its size plus one byte, so the read that sees its
  // end needs no growth; pipes and devices grow by doubling.
  std::size_t capacity = kPipeChunk;
  LARGE_INTEGER size{};
  if (GetFileType(file.get()) == FILE_TYPE_DISK && GetFileSizeEx(file.get(), &size)) {
    capacity = static_cast<std::size_t>(size.QuadPart) + 1;
  }
  FileBytes bytes{std::make_unique_for_overwrite<char[]>(capacity), 0};
  for (;;) {
    growIfFull(bytes, capacity);
    const std::size_t room = capacity - bytes.size;
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data.get() + bytes.size,
                  static_cast<DWORD>(room < kMaxTransfer ? room : kMaxTransfer), &got, nullptr)) {
      // A pipe whose writer has gone is at its end, not broken.
      if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) break;
      raiseLastError();
    }
    if (got == 0) break;
    bytes.size += got;
  }
  return bytes;
}

void readFileInPieces(std::string_view path, std::span<char> buffer, PieceSink& sink) {
  const std::wstring name = toWide(path);
  Handle file(openExisting(name, GENERIC_READ));
  if (!file.valid()) raiseOpenError(name);

  std::size_t held = 0;
  for (;;) {
    const std::size_t room = buffer.size() - held;
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data() + held, static_cast<DWORD>(room < kMaxTransfer ? room : kMaxTransfer),
                  &got, nullptr)) {
      // A pipe whose writer has gone is at its end, not broken.
      if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) break;
      raiseLastError();
    }
    if (got == 0) break;
    held += got;
    if (held == buffer.size()) {
      sink.take({buffer.data(), held});
      held = 0;
    }
  }
  sink.take({buffer.data(), held});
}

void storeFile(std::string_view path, std::string_view text) {
  std::wstring target = toWide(path);
  // Opening the existing file for writing asks the question the user's own
  // tools would: a read-only file, or one the user may not write, is not
  // replaced. A missing file is simply created.
  Handle probe(openExisting(target, GENERIC_WRITE));
  if (!probe.valid()) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) raiseOpenError(target);
    // A link whose target is missing is written through, creating that file.
    const DWORD linkAttributes = GetFileAttributesW(target.c_str());
    if (linkAttributes != INVALID_FILE_ATTRIBUTES && (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return writeDirect(target, text);
    }
    return replaceByRename(target, text, FILE_ATTRIBUTE_NORMAL);
  }
  if (GetFileType(probe.get()) != FILE_TYPE_DISK) {
    // A device (NUL, CON) or a pipe cannot be renamed over: write it directly.
    writeAll(probe.get(), text);
    probe.close();
    return;
  }
  // The handle sees the file a link names; the path's own attributes show
  // whether it is a link. Replace the file it names and keep the link.
  const DWORD pathAttributes = GetFileAttributesW(target.c_str());
  if (pathAttributes != INVALID_FILE_ATTRIBUTES && (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    target = finalPath(probe.get());
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(probe.get(), &info)) raiseLastError();
  probe.close();
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD kept = info.dwFileAttributes & kKept;
  replaceByRename(target, text, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace emblemwright::internal
