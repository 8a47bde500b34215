// The POSIX (Linux) platform layer under the store and the icon reader:
// descriptors, openat relative to a directory's descriptor so that long
// paths work, extended attributes through the f*xattr calls, and signal
// masks. No decisions are taken here; store_policy.cpp takes them.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "file_io.hpp"
#include "io_failure.hpp"

namespace emblemwright::internal::platform {
namespace {

constexpr std::size_t kPipeChunk = 64 * 1024;

int fdOf(const Handle& handle) noexcept { return static_cast<int>(handle.native()); }

Opened openedFrom(int fd) {
  if (fd < 0) return {Handle(), errno};
  return {Handle(fd), 0};
}

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) noexcept {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Splits `name` into its directory and last component, lexically: "a/b.svg"
// is "a" and "b.svg", "b.svg" is "." and "b.svg", "/b.svg" is "/" and "b.svg".
void splitName(const std::string& name, std::string& directory, std::string& base) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    base = name;
  } else {
    directory = slash == 0 ? "/" : name.substr(0, slash);
    base = name.substr(slash + 1);
  }
}

// `place` for the entry `base` of `directory`, when it is the file `info`
// describes; a rename or a link replaced between the steps gives false.
bool confirmPlace(const std::string& directory, const std::string& base, const struct stat& info,
                  Place& place) {
  if (base.empty() || base == "." || base == "..") return false;
  Handle dir(openRetrying(directory.c_str(), O_PATH | O_DIRECTORY));
  if (!dir.valid()) return false;
  struct stat entry {};
  if (::fstatat(fdOf(dir), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(entry, info))
    return false;
  place.directory = std::move(dir);
  place.base = base;
  return true;
}

// The path the kernel has for the open file, from /proc: the link target of
// the descriptor, not of any name the user gave.
bool pathOfDescriptor(int fd, std::string& path) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size() || buffer[0] != '/') return false;
  buffer.resize(static_cast<std::size_t>(n));
  path = std::move(buffer);
  return true;
}

// Extended attribute names of `fd` (POSIX ACLs included: they are the
// system.posix_acl_* attributes); a file system without them has none.
int attributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
    if (got < 0) {
      if (errno == ERANGE) continue;  // it grew in between
      return errno;
    }
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', at);
      if (end == std::string::npos) break;
      if (end > at) names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return 0;
  }
}

int copyAttribute(int from, int to, const std::string& name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (size < 0) return errno == ENODATA ? 0 : errno;  // removed in between
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = size == 0 ? 0 : ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0) {
      if (errno == ERANGE) continue;
      return errno;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return errno;
    return 0;
  }
}

// Makes the attributes of `to` exactly those of `from`: a temporary file
// may have inherited a directory's default ACL that the old file lacked.
int copyAttributes(int from, int to) {
  std::vector<std::string> kept, inherited;
  if (const int error = attributeNames(from, kept); error != 0) return error;
  if (const int error = attributeNames(to, inherited); error != 0) return error;
  for (const std::string& name : inherited) {
    bool wanted = false;
    for (const std::string& k : kept) wanted = wanted || k == name;
    if (!wanted && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return errno;
  }
  for (const std::string& name : kept) {
    if (const int error = copyAttribute(from, to, name); error != 0) return error;
  }
  return 0;
}

// Counters and saved states for the nesting holds; the store runs on one
// thread at a time per process, as the signal dispositions are the
// process's own.
thread_local int interruptDepth = 0;
thread_local sigset_t savedMask;
int writeSignalDepth = 0;
struct sigaction savedFileSize {};
struct sigaction savedPipe {};

}  // namespace

int Handle::close() noexcept {
  const int fd = static_cast<int>(std::exchange(native_, -1));
  if (fd < 0) return 0;
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

Opened openForReading(const std::string& name) {
  Opened opened = openedFrom(openRetrying(name.c_str(), O_RDONLY));
  if (opened.error != 0) return opened;
  struct stat info {};
  if (::fstat(fdOf(opened.file), &info) != 0) return {Handle(), errno};
  if (S_ISDIR(info.st_mode)) return {Handle(), EISDIR};
  return opened;
}

FileBytes readAll(const Handle& file) {
  struct stat info {};
  if (::fstat(fdOf(file), &info) != 0) raiseEIO(errno);
  // A regular file fits its size plus one byte, so the read that sees its
  // end needs no growth; pipes and devices grow by doubling.
  std::size_t capacity = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : kPipeChunk;
  FileBytes bytes{std::make_unique_for_overwrite<char[]>(capacity), 0};
  for (;;) {
    growIfFull(bytes, capacity);
    const ssize_t n = ::read(fdOf(file), bytes.data.get() + bytes.size, capacity - bytes.size);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseEIO(errno);
    }
    if (n == 0) break;
    bytes.size += static_cast<std::size_t>(n);
  }
  return bytes;
}

void readInPieces(const Handle& file, std::span<char> buffer, PieceSink& sink) {
  std::size_t held = 0;
  for (;;) {
    const ssize_t n = ::read(fdOf(file), buffer.data() + held, buffer.size() - held);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseEIO(errno);
    }
    if (n == 0) break;
    held += static_cast<std::size_t>(n);
    if (held == buffer.size()) {
      sink.take({buffer.data(), held});
      held = 0;
    }
  }
  sink.take({buffer.data(), held});
}

std::size_t readSome(const Handle& file, std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fdOf(file), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) raiseEIO(errno);
  }
}

Opened openForWriting(const std::string& name) { return openedFrom(openRetrying(name.c_str(), O_WRONLY)); }

Opened createThrough(const std::string& name) {
  return openedFrom(openRetrying(name.c_str(), O_WRONLY | O_CREAT, 0666));
}

bool isLink(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

FileFacts factsOf(const Handle& file) {
  struct stat info {};
  if (::fstat(fdOf(file), &info) != 0) raiseEIO(errno);
  return {S_ISREG(info.st_mode), static_cast<std::uint64_t>(info.st_nlink),
          static_cast<std::uint64_t>(info.st_size)};
}

bool placeOf(const std::string& name, const Handle& file, Place& place) {
  struct stat info {};
  if (::fstat(fdOf(file), &info) != 0) return false;
  std::string directory, base;
  splitName(name, directory, base);
  if (confirmPlace(directory, base, info, place)) return true;
  // The last component is a link: the entry to replace is the file it
  // names, found from the descriptor the kernel opened through it.
  std::string resolved;
  if (!pathOfDescriptor(fdOf(file), resolved)) return false;
  splitName(resolved, directory, base);
  return confirmPlace(directory, base, info, place);
}

int placeForNew(const std::string& name, Place& place) {
  std::string directory, base;
  splitName(name, directory, base);
  // "sub/" or "missing/": a name that can only be a directory.
  if (base.empty() || base == "." || base == "..") return EISDIR;
  Handle dir(openRetrying(directory.c_str(), O_PATH | O_DIRECTORY));
  if (!dir.valid()) return errno;
  place.directory = std::move(dir);
  place.base = base;
  return 0;
}

Opened createTemporary(const Place& place, const std::string& name, bool forNewName) {
  int fd;
  do {
    fd = ::openat(fdOf(place.directory), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                  forNewName ? 0666 : 0600);
  } while (fd < 0 && errno == EINTR);
  return openedFrom(fd);
}

int keepIdentity(const Handle& from, const Handle& to) {
  struct stat old {
  }, made{};
  if (::fstat(fdOf(from), &old) != 0 || ::fstat(fdOf(to), &made) != 0) return errno;
  // As root any owner can be given; otherwise only a group the user is in,
  // and the owner must already be the user (EPERM sends the store in place).
  if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) &&
      ::fchown(fdOf(to), old.st_uid, old.st_gid) != 0)
    return errno;
  // After fchown, which clears the set-id bits.
  if (::fchmod(fdOf(to), old.st_mode & 07777) != 0) return errno;
  const int error = copyAttributes(fdOf(from), fdOf(to));
  return error == EOPNOTSUPP ? ENOTSUP : error;
}

int renameOver(const Place& place, const std::string& from) {
  const int dir = fdOf(place.directory);
  return ::renameat(dir, from.c_str(), dir, place.base.c_str()) == 0 ? 0 : errno;
}

void removeEntry(const Place& place, const std::string& name) noexcept {
  ::unlinkat(fdOf(place.directory), name.c_str(), 0);
}

std::vector<std::string> entriesStartingWith(const Place& place, const std::string& prefix) {
  std::vector<std::string> names;
  // An O_PATH descriptor cannot be listed; a directory the user may write
  // but not read simply shows nothing.
  const int fd = ::openat(fdOf(place.directory), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::string directoryIdentity(const Place& place) {
  struct stat info {};
  if (::fstat(fdOf(place.directory), &info) != 0) return {};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::uint64_t currentProcessId() noexcept { return static_cast<std::uint64_t>(::getpid()); }

bool processExists(std::uint64_t pid) noexcept {
  if (pid > static_cast<std::uint64_t>(INT_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int reserve(const Handle& file, std::uint64_t size) {
  // The limit would end the write half-way with EFBIG; ask it first.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
    return EFBIG;
  if (size == 0 || size > static_cast<std::uint64_t>(LLONG_MAX)) return 0;
  if (::fallocate(fdOf(file), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    return errno;
  }  // a file system without fallocate is written as it is
  return 0;
}

void writeAll(const Handle& file, std::string_view text, bool fromStart) {
  if (fromStart && ::lseek(fdOf(file), 0, SEEK_SET) < 0) raiseEIO(errno);
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t chunk = left < SSIZE_MAX ? left : SSIZE_MAX;
    const ssize_t n = ::write(fdOf(file), data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseEIO(errno);
    }
    if (n == 0) raiseShortWrite();
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void cutTo(const Handle& file, std::uint64_t size) {
  if (::ftruncate(fdOf(file), static_cast<off_t>(size)) != 0) raiseEIO(errno);
}

void holdInterrupts() noexcept {
  if (interruptDepth++ > 0) return;
  sigset_t held;
  sigemptyset(&held);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, sig);
  pthread_sigmask(SIG_BLOCK, &held, &savedMask);
}

void releaseInterrupts() noexcept {
  if (--interruptDepth > 0) return;
  pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
}

bool interruptPending() noexcept {
  if (interruptDepth == 0) return false;
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  // One the caller blocked itself stays pending after the release.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (sigismember(&pending, sig) == 1 && sigismember(&savedMask, sig) == 0) return true;
  }
  return false;
}

void ignoreWriteSignals() noexcept {
  if (writeSignalDepth++ > 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &savedFileSize);
  ::sigaction(SIGPIPE, &ignore, &savedPipe);
}

void restoreWriteSignals() noexcept {
  if (--writeSignalDepth > 0) return;
  ::sigaction(SIGXFSZ, &savedFileSize, nullptr);
  ::sigaction(SIGPIPE, &savedPipe, nullptr);
}

}  // namespace emblemwright::internal::platform
