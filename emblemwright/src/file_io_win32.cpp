// The Windows platform layer under the store and the icon reader. Paths
// arrive as UTF-8 and are turned into UTF-16 for the wide-character Win32
// calls, so a name such as "bädge-日本.svg" reaches the file system as
// meant; the narrow calls would read it in the ANSI code page. Win32 errors
// are reported as the C runtime's errno numbers, so a failure reads
// "errno: 2 `No such file or directory`" as it does on POSIX. No decisions
// are taken here; store_policy.cpp takes them.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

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

namespace emblemwright::internal::platform {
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
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_USER_MAPPED_FILE: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME:  // a character Windows refuses in names, such as '?'
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

[[noreturn]] void raiseLastError() { raiseEIO(errnoFor(GetLastError())); }

HANDLE handleOf(const Handle& handle) noexcept { return reinterpret_cast<HANDLE>(handle.native()); }

Handle adopt(HANDLE handle) noexcept { return Handle(reinterpret_cast<std::intptr_t>(handle)); }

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

std::string toUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) raiseLastError();
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

bool isDirectory(const std::wstring& name) noexcept {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A directory cannot be opened as a file: Windows says "access denied",
// POSIX says EISDIR, and the report should say the latter.
Opened openedFrom(HANDLE handle, const std::wstring& name) {
  if (handle != INVALID_HANDLE_VALUE) return {adopt(handle), 0};
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && isDirectory(name)) return {Handle(), EISDIR};
  return {Handle(), errnoFor(error)};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Writing, and reading the attributes the store keeps (GENERIC_WRITE
// brings READ_CONTROL for the access list).
constexpr DWORD kWriteAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES;
// A temporary file also takes the old file's access list.
constexpr DWORD kTemporaryAccess = kWriteAccess | WRITE_DAC;

Opened openNamed(const std::string& name, DWORD access, DWORD disposition) {
  const std::wstring wide = toWide(name);
  return openedFrom(
      CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr),
      wide);
}

// Where the directory part of `name` ends: after its last '/' or '\', or
// after "X:" in a name relative to a drive's current folder ("D:badge.svg").
std::size_t baseStart(std::string_view name) noexcept {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) return slash + 1;
  if (name.size() >= 2 && name[1] == ':') return 2;
  return 0;
}

std::wstring entryName(const Folder& folder, const std::string& name) { return toWide(folder.name + name); }

bool isLink(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The path of the file that an open handle refers to, links resolved.
bool finalPath(HANDLE file, std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) return false;
    if (size < path.size()) {
      path.resize(size);
      return true;
    }
    path.resize(size);  // too small: `size` is the length needed, the terminator included
  }
}

// The console's Ctrl-C and Ctrl-Break, held back while a file is
// incomplete. The runtime's SIGINT handler would run on a thread of its own
// and end the process at once; this handler, called before the runtime's
// because it was registered after it, only notes the event, and the signal
// is raised once the complete file is in place.
std::atomic<int> heldSignal{0};
int interruptDepth = 0;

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

}  // namespace

int Handle::close() noexcept {
  const HANDLE handle = reinterpret_cast<HANDLE>(std::exchange(native_, -1));
  if (handle == INVALID_HANDLE_VALUE) return 0;
  return CloseHandle(handle) ? 0 : errnoFor(GetLastError());
}

Opened openForReading(const std::string& name) { return openNamed(name, GENERIC_READ, OPEN_EXISTING); }

FileBytes readAll(const Handle& file) {
  // A file on disk fits its size plus one byte, so the read that sees its
  // end needs no growth; pipes and devices grow by doubling.
  std::size_t capacity = kPipeChunk;
  LARGE_INTEGER size{};
  if (GetFileType(handleOf(file)) == FILE_TYPE_DISK && GetFileSizeEx(handleOf(file), &size)) {
    capacity = static_cast<std::size_t>(size.QuadPart) + 1;
  }
  FileBytes bytes{std::make_unique_for_overwrite<char[]>(capacity), 0};
  for (;;) {
    growIfFull(bytes, capacity);
    const std::size_t room = capacity - bytes.size;
    DWORD got = 0;
    if (!ReadFile(handleOf(file), bytes.data.get() + bytes.size,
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

void readInPieces(const Handle& file, std::span<char> buffer, DocumentSink& sink) {
  std::size_t held = 0;
  for (;;) {
    const std::size_t room = buffer.size() - held;
    DWORD got = 0;
    if (!ReadFile(handleOf(file), buffer.data() + held,
                  static_cast<DWORD>(room < kMaxTransfer ? room : kMaxTransfer), &got, nullptr)) {
      // A pipe whose writer has gone is at its end, not broken.
      if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) break;
      raiseLastError();
    }
    if (got == 0) break;
    held += got;
    if (held == buffer.size()) {
      sink.write({buffer.data(), held});
      held = 0;
    }
  }
  sink.write({buffer.data(), held});
}

std::size_t readSome(const Handle& file, std::span<char> buffer) {
  DWORD got = 0;
  if (!ReadFile(handleOf(file), buffer.data(),
                static_cast<DWORD>(buffer.size() < kMaxTransfer ? buffer.size() : kMaxTransfer), &got,
                nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
    raiseLastError();
  }
  return got;
}

Opened openForWriting(const std::string& name) { return openNamed(name, kWriteAccess, OPEN_EXISTING); }

bool splitName(const std::string& name, std::string& folder, std::string& base) {
  const std::size_t start = baseStart(name);
  folder = name.substr(0, start);
  base = name.substr(start);
  return !base.empty() && base != "." && base != "..";
}

int openFolder(const std::string& name, Folder& folder) {
  folder.name = name;
  folder.identity = "name:" + name;
  return 0;
}

Opened openEntry(const Place& place, bool& linked) {
  const std::wstring wide = entryName(*place.folder, place.base);
  Opened opened = openedFrom(CreateFileW(wide.c_str(), kWriteAccess, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr),
                             wide);
  // The system follows a link; whether there was one decides which entry a
  // replacement renames over.
  linked = (opened.error == 0 || opened.error == ENOENT) && isLink(wide);
  return opened;
}

Opened createThroughLink(const Place& place) {
  return openNamed(place.folder->name + place.base, kWriteAccess, OPEN_ALWAYS);
}

FileFacts factsOf(const Handle& file) {
  // A device (NUL, CON) or a pipe cannot be renamed over.
  if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handleOf(file), &info)) raiseLastError();
  return {true,
          info.nNumberOfLinks,
          (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          {info.dwVolumeSerialNumber,
           (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow}};
}

bool placeOfLinked(const Handle& file, Folder& folder, std::string& base) {
  // The handle sees the file a link names: replace that file, keep the link.
  std::wstring resolved;
  std::string folderName;
  if (!finalPath(handleOf(file), resolved) || !splitName(toUtf8(resolved), folderName, base)) return false;
  return openFolder(folderName, folder) == 0;
}

Opened createTemporary(const Folder& folder, const std::string& name, std::uint32_t) {
  const std::wstring wide = entryName(folder, name);
  return openedFrom(
      CreateFileW(wide.c_str(), kTemporaryAccess, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
      wide);
}

// Windows has unnamed files only as named ones deleted on close: a new name
// gets a temporary file, and a document written in place is made in memory.
Opened createUnnamed(const Folder&, bool) { return {Handle(), ENOTSUP}; }

int nameAsNew(const Handle&, const Place&) { return ENOTSUP; }

int copyFromStart(const Handle& from, const Handle& to, std::uint64_t size) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handleOf(from), start, nullptr, FILE_BEGIN) ||
      !SetFilePointerEx(handleOf(to), start, nullptr, FILE_BEGIN))
    return errnoFor(GetLastError());
  constexpr std::size_t kChunk = 1024 * 1024;
  auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  for (std::uint64_t done = 0; done < size;) {
    const DWORD want = static_cast<DWORD>(size - done < kChunk ? size - done : kChunk);
    DWORD got = 0;
    if (!ReadFile(handleOf(from), buffer.get(), want, &got, nullptr)) return errnoFor(GetLastError());
    if (got == 0) return kTookNothing;
    if (const int error = writeAll(to, {buffer.get(), got}); error != 0) return error;
    done += got;
  }
  return 0;
}

// Frees what GetSecurityInfo hands out.
class SecurityDescriptor {
 public:
  SecurityDescriptor() noexcept = default;
  SecurityDescriptor(const SecurityDescriptor&) = delete;
  SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;
  ~SecurityDescriptor() {
    if (descriptor != nullptr) LocalFree(descriptor);
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PSID owner = nullptr;
  PACL dacl = nullptr;
};

// The old file's access list goes to the new one. A new file gets its
// creator as owner: when the old one had another, EPERM sends the store in
// place, which keeps it. A file system without security (FAT) has nothing
// to keep.
int keepSecurity(HANDLE from, HANDLE to) {
  SecurityDescriptor old, made;
  if (GetSecurityInfo(from, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                      &old.owner, nullptr, &old.dacl, nullptr, &old.descriptor) != ERROR_SUCCESS)
    return 0;
  if (GetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &made.owner, nullptr, nullptr, nullptr,
                      &made.descriptor) != ERROR_SUCCESS)
    return 0;
  if (old.owner == nullptr || made.owner == nullptr || !EqualSid(old.owner, made.owner)) return EPERM;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(old.descriptor, &control, &revision)) return EACCES;
  // An inherited list is inherited anew from the same folder; a protected
  // one is set as it is.
  const SECURITY_INFORMATION which = DACL_SECURITY_INFORMATION |
                                     ((control & SE_DACL_PROTECTED) != 0
                                          ? PROTECTED_DACL_SECURITY_INFORMATION
                                          : UNPROTECTED_DACL_SECURITY_INFORMATION);
  if (SetSecurityInfo(to, SE_FILE_OBJECT, which, nullptr, nullptr, old.dacl, nullptr) != ERROR_SUCCESS)
    return EACCES;
  return 0;
}

int keepIdentity(const Handle& from, const FileFacts&, const Handle& to) {
  if (const int error = keepSecurity(handleOf(from), handleOf(to)); error != 0) return error;
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handleOf(from), &info)) return errnoFor(GetLastError());
  const DWORD kept = info.dwFileAttributes & kKept;
  if (kept == 0) return 0;
  FILE_BASIC_INFO basic{};  // zero times are left as they are
  basic.FileAttributes = kept;
  if (!SetFileInformationByHandle(handleOf(to), FileBasicInfo, &basic, sizeof basic))
    return errnoFor(GetLastError());
  return 0;
}

int renameOver(const Place& place, const std::string& from) {
  if (MoveFileExW(entryName(*place.folder, from).c_str(), entryName(*place.folder, place.base).c_str(),
                  MOVEFILE_REPLACE_EXISTING))
    return 0;
  const DWORD error = GetLastError();
  // The file is open elsewhere in a way that forbids replacing its entry,
  // though it may still be written: the store writes it in place.
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return EBUSY;
  return errnoFor(error);
}

int renameAsNew(const Place& place, const std::string& from) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target is an error.
  if (MoveFileExW(entryName(*place.folder, from).c_str(), entryName(*place.folder, place.base).c_str(), 0))
    return 0;
  return errnoFor(GetLastError());
}

void removeEntry(const Folder& folder, const std::string& name) noexcept {
  try {
    DeleteFileW(entryName(folder, name).c_str());
  } catch (...) {
    // A name that cannot be converted was never created.
  }
}

std::vector<std::string> entriesStartingWith(const Folder& folder, const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(entryName(folder, prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    std::string name = toUtf8(found.cFileName);
    // The pattern also matches short 8.3 names; keep only real prefixes.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
      names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

int flushData(const Handle& file) { return FlushFileBuffers(handleOf(file)) ? 0 : errnoFor(GetLastError()); }

// NTFS records a rename in its journal, and Windows gives a program no way
// to flush a folder's entries short of flushing the whole volume, which
// takes administrator rights.
int flushFolder(const Folder&) { return 0; }

std::uint64_t currentProcessId() noexcept { return GetCurrentProcessId(); }

bool processExists(std::uint64_t pid) noexcept {
  if (pid > 0xFFFFFFFFu) return false;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it exists
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

int reserve(const Handle& file, std::uint64_t size) {
  LARGE_INTEGER current{};
  if (!GetFileSizeEx(handleOf(file), &current)) return errnoFor(GetLastError());
  // A smaller allocation would cut the file: only ever grow it.
  if (size <= static_cast<std::uint64_t>(current.QuadPart)) return 0;
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(handleOf(file), FileAllocationInfo, &allocation, sizeof allocation)) {
    const int error = errnoFor(GetLastError());
    if (error == ENOSPC) return error;
  }  // a file system that cannot reserve is written as it is
  return 0;
}

int writeAll(const Handle& file, std::string_view text, bool fromStart) {
  if (fromStart) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN)) return errnoFor(GetLastError());
  }
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(left < kMaxTransfer ? left : kMaxTransfer);
    DWORD written = 0;
    if (!WriteFile(handleOf(file), data, chunk, &written, nullptr)) return errnoFor(GetLastError());
    if (written == 0) return kTookNothing;
    data += written;
    left -= written;
  }
  return 0;
}

void cutTo(const Handle& file, std::uint64_t size) {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(handleOf(file), end, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(file)))
    raiseLastError();
}

void lockForWriting(const Handle& file) noexcept {
  // Every byte there is or may be: Windows locks ranges, and the document
  // may be longer than the file.
  OVERLAPPED from{};
  LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from);
}

void unlock(const Handle& file) noexcept {
  // Closing releases the lock only some time later; another writer waiting
  // for it should not wait that long.
  OVERLAPPED from{};
  UnlockFileEx(handleOf(file), 0, MAXDWORD, MAXDWORD, &from);
}

namespace {

HANDLE standardHandle(int stream) noexcept {
  return GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

bool standardFileId(int stream, FileId& id) {
  const HANDLE handle = standardHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
    return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  id = {info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

int writeToStandard(int stream, std::string_view text, bool sync) {
  Handle borrowed = adopt(standardHandle(stream));
  int error = writeAll(borrowed, text);
  if (error == 0 && sync) error = flushData(borrowed);
  borrowed.release();
  return error;
}

void holdInterrupts() noexcept {
  if (interruptDepth++ == 0) SetConsoleCtrlHandler(holdInterrupt, TRUE);
}

void releaseInterrupts() noexcept {
  if (--interruptDepth > 0) return;
  SetConsoleCtrlHandler(holdInterrupt, FALSE);
  if (const int sig = heldSignal.exchange(0); sig != 0) std::raise(sig);
}

bool interruptPending() noexcept { return interruptDepth > 0 && heldSignal.load() != 0; }

void beginCheapHolds() noexcept {}
void endCheapHolds() noexcept {}

// Windows has neither SIGPIPE nor SIGXFSZ: a failed write simply fails.
void holdWriteSignals() noexcept {}
void releaseWriteSignals() noexcept {}
void ignoreWriteSignals() noexcept {}
void restoreWriteSignals() noexcept {}

}  // namespace emblemwright::internal::platform
