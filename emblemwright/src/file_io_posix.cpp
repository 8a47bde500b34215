// The POSIX (Linux) platform layer under the store and the icon reader:
// descriptors, openat relative to a directory's descriptor so that long
// paths work, extended attributes through the f*xattr calls, and signal
// masks. No decisions are taken here; store_policy.cpp takes them.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <span>
#include <climits>
#include <string>

#include "file_io.hpp"
#include "io_failure.hpp"

namespace emblemwright::internal::platform {
namespace {

constexpr std::size_t kPipeChunk = 64 * 1024;
// A scratch file is copied in pieces of this size: the memory a document
// written in place costs, whatever its size.
constexpr std::size_t kCopyChunk = 1024 * 1024;
// A large folder is listed in pieces of this size.
constexpr std::size_t kListChunk = 32 * 1024;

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

int openAtRetrying(int dir, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) noexcept {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileId idOf(const struct stat& info) noexcept {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// In a sticky folder the kernel refuses a regular file or FIFO of another
// owner than the caller and the folder's (one planted in /tmp, say) to an
// open that may create it, as `>` does, but not to a plain open for
// writing. Where that rule can apply, the file is opened again with O_CREAT
// (never O_TRUNC), so that the kernel decides as it would for `>`; the
// rest of the store then works on what that open gave, and so never keeps
// the identity of a file the kernel would not have let `>` write. (Had the
// file gone in between, that open makes a new empty one: the badge then
// gets what a new file gets.)
Opened checkedAgainstPlanting(const Place& place, Handle file) {
  if (!place.folder->sticky) return {std::move(file), 0};
  struct stat info {};
  if (::fstat(fdOf(file), &info) != 0) return {Handle(), errno};
  if ((!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) || info.st_uid == place.folder->owner ||
      info.st_uid == ::geteuid())
    return {std::move(file), 0};
  return openedFrom(openAtRetrying(fdOf(place.folder->directory), place.base.c_str(),
                                   O_WRONLY | O_CREAT | O_NOFOLLOW, 0666));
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
thread_local int writeHoldDepth = 0;
thread_local bool writeHoldMasked = false;
thread_local sigset_t writeHoldSavedMask;
int writeSignalDepth = 0;
struct sigaction savedFileSize {};
struct sigaction savedPipe {};

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t kInterruptCount = sizeof kInterrupts / sizeof kInterrupts[0];
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

// A write that failed with EFBIG (past the file size limit) or EPIPE (into
// a pipe nobody reads) was sent SIGXFSZ or SIGPIPE with it. Where a hold
// masks those instead of ignoring them, the signal waits, and the hold takes
// it back before it ends.
thread_local bool writeSignalSent = false;

int writeFailure(int error) noexcept {
  if (error == EFBIG || error == EPIPE) writeSignalSent = true;
  return error;
}

// Takes back the write signals a failed write sent while they were masked,
// those the caller had masked itself before (`before`) excepted.
void discardSentWriteSignals(const sigset_t& before) noexcept {
  if (!writeSignalSent) return;
  writeSignalSent = false;
  sigset_t sent;
  sigemptyset(&sent);
  for (int sig : kWriteSignals) {
    if (sigismember(&before, sig) == 0) sigaddset(&sent, sig);
  }
  const struct timespec now {};
  while (::sigtimedwait(&sent, nullptr, &now) > 0) {
  }
}

// The handler-based hold (beginCheapHolds): the dispositions it replaced,
// whether it replaced each, and what it holds. Atomic, as the handler reads
// and writes them.
int cheapUsers = 0;
struct sigaction before[kInterruptCount];
bool replaced[kInterruptCount];
std::atomic<int> cheapDepth{0};
std::atomic<int> heldSignal{0};

std::size_t indexOf(int sig) noexcept {
  std::size_t i = 0;
  while (i + 1 < kInterruptCount && kInterrupts[i] != sig) ++i;
  return i;
}

// Does what the replaced disposition of `sig` would have done: calls its
// handler, or puts the default action back and raises the signal again,
// which ends the process as it would have. Only calls that are safe in a
// signal handler.
void passOn(int sig, siginfo_t* info, void* context) noexcept {
  const struct sigaction& previous = before[indexOf(sig)];
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    siginfo_t made{};
    made.si_signo = sig;
    previous.sa_sigaction(sig, info != nullptr ? info : &made, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL) {
    previous.sa_handler(sig);
    return;
  }
  ::sigaction(sig, &previous, nullptr);
  ::raise(sig);
}

// A held interrupt is only noted; any other is passed on at once.
extern "C" void noteOrPassOn(int sig, siginfo_t* info, void* context) {
  if (cheapDepth.load() > 0) {
    heldSignal.store(sig);
    return;
  }
  passOn(sig, info, context);
}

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

void readInPieces(const Handle& file, std::span<char> buffer, DocumentSink& sink) {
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
      sink.write({buffer.data(), held});
      held = 0;
    }
  }
  sink.write({buffer.data(), held});
}

std::size_t readSome(const Handle& file, std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fdOf(file), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) raiseEIO(errno);
  }
}

Opened openForWriting(const std::string& name) { return openedFrom(openRetrying(name.c_str(), O_WRONLY)); }

bool splitName(const std::string& name, std::string& folder, std::string& base) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    base = name;
  } else {
    folder = slash == 0 ? "/" : name.substr(0, slash);
    base = name.substr(slash + 1);
  }
  return !base.empty() && base != "." && base != "..";
}

int openFolder(const std::string& name, Folder& folder) {
  // Opened for reading, the one descriptor also lists the folder for
  // leftovers and flushes it; a folder the user may search but not read is
  // opened as a path only, and those two steps then open it again.
  Handle dir(openRetrying(name.c_str(), O_RDONLY | O_DIRECTORY));
  if (!dir.valid() && errno == EACCES) dir = Handle(openRetrying(name.c_str(), O_PATH | O_DIRECTORY));
  if (!dir.valid()) return errno;
  struct stat info {};
  if (::fstat(fdOf(dir), &info) != 0) return errno;
  folder.directory = std::move(dir);
  folder.name = name;
  folder.identity = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  folder.sticky = (info.st_mode & S_ISVTX) != 0;
  folder.owner = info.st_uid;
  return 0;
}

Opened openEntry(const Place& place, bool& linked) {
  const int dir = fdOf(place.folder->directory);
  const char* base = place.base.c_str();
  const int fd = openAtRetrying(dir, base, O_WRONLY | O_NOFOLLOW);
  if (fd >= 0) {
    linked = false;
    return checkedAgainstPlanting(place, Handle(fd));
  }
  if (errno != ELOOP) return {Handle(), errno};
  // The entry is a symbolic link, which the kernel follows. Where it leads
  // the same rule on planted files may apply, in a folder not known here:
  // the open that may create is left to decide it there too. The first open
  // only tells a link to a file from a dangling one, which it must not
  // create.
  linked = true;
  Handle followed(openAtRetrying(dir, base, O_WRONLY));
  if (!followed.valid()) return {Handle(), errno};
  return openedFrom(openAtRetrying(dir, base, O_WRONLY | O_CREAT, 0666));
}

Opened createThroughLink(const Place& place) {
  return openedFrom(
      openAtRetrying(fdOf(place.folder->directory), place.base.c_str(), O_WRONLY | O_CREAT, 0666));
}

FileFacts factsOf(const Handle& file) {
  struct stat info {};
  if (::fstat(fdOf(file), &info) != 0) raiseEIO(errno);
  return {S_ISREG(info.st_mode),
          static_cast<std::uint64_t>(info.st_nlink),
          static_cast<std::uint64_t>(info.st_size),
          idOf(info),
          info.st_uid,
          info.st_gid,
          info.st_mode};
}

bool placeOfLinked(const Handle& file, Folder& folder, std::string& base) {
  struct stat info {};
  if (::fstat(fdOf(file), &info) != 0) return false;
  std::string resolved, folderName;
  if (!pathOfDescriptor(fdOf(file), resolved) || !splitName(resolved, folderName, base)) return false;
  if (openFolder(folderName, folder) != 0) return false;
  // A rename or a link replaced since the open gives false.
  struct stat entry {};
  return ::fstatat(fdOf(folder.directory), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(entry, info);
}

Opened createTemporary(const Folder& folder, const std::string& name, std::uint32_t permissions) {
  return openedFrom(openAtRetrying(fdOf(folder.directory), name.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                   static_cast<mode_t>(permissions & 0777)));
}

Opened createUnnamed(const Folder& folder, bool forNewName) {
  // O_EXCL keeps a scratch file from ever being given a name.
  const int flags = forNewName ? O_TMPFILE | O_WRONLY : O_TMPFILE | O_RDWR | O_EXCL;
  Opened made = openedFrom(openAtRetrying(fdOf(folder.directory), ".", flags, forNewName ? 0666 : 0600));
  // A kernel or file system without unnamed files says so in these ways.
  if (made.error == EISDIR || made.error == EOPNOTSUPP || made.error == EINVAL) made.error = ENOTSUP;
  return made;
}

int nameAsNew(const Handle& file, const Place& place) {
  // The descriptor's entry in /proc names the file for linkat without the
  // privilege AT_EMPTY_PATH takes.
  const std::string self = "/proc/self/fd/" + std::to_string(fdOf(file));
  if (::linkat(AT_FDCWD, self.c_str(), fdOf(place.folder->directory), place.base.c_str(),
               AT_SYMLINK_FOLLOW) == 0)
    return 0;
  if (errno == ENOENT || errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP) return ENOTSUP;
  return errno;
}

int copyFromStart(const Handle& from, const Handle& to, std::uint64_t size) {
  auto buffer = std::make_unique_for_overwrite<char[]>(kCopyChunk);
  for (std::uint64_t done = 0; done < size;) {
    const std::size_t want = size - done < kCopyChunk ? static_cast<std::size_t>(size - done) : kCopyChunk;
    const ssize_t got = ::pread(fdOf(from), buffer.get(), want, static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return kTookNothing;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = ::pwrite(fdOf(to), buffer.get() + put, static_cast<std::size_t>(got - put),
                                 static_cast<off_t>(done) + put);
      if (n < 0) {
        if (errno == EINTR) continue;
        return writeFailure(errno);
      }
      if (n == 0) return kTookNothing;
      put += n;
    }
    done += static_cast<std::uint64_t>(got);
  }
  return 0;
}

int keepIdentity(const Handle& from, const FileFacts& fromFacts, const Handle& to) {
  struct stat made {};
  if (::fstat(fdOf(to), &made) != 0) return errno;
  const auto uid = static_cast<uid_t>(fromFacts.owner);
  const auto gid = static_cast<gid_t>(fromFacts.group);
  // As root any owner can be given; otherwise only a group the user is in,
  // and the owner must already be the user (EPERM sends the store in place).
  const bool chowned = uid != made.st_uid || gid != made.st_gid;
  if (chowned && ::fchown(fdOf(to), uid, gid) != 0) return errno;
  // After fchown, which clears the set-id bits. A file made with the old
  // permission bits mostly has them already (the umask took none away).
  const auto mode = static_cast<mode_t>(fromFacts.mode & 07777);
  if ((chowned || (made.st_mode & 07777) != mode) && ::fchmod(fdOf(to), mode) != 0) return errno;
  const int error = copyAttributes(fdOf(from), fdOf(to));
  return error == EOPNOTSUPP ? ENOTSUP : error;
}

int renameOver(const Place& place, const std::string& from) {
  const int dir = fdOf(place.folder->directory);
  return ::renameat(dir, from.c_str(), dir, place.base.c_str()) == 0 ? 0 : errno;
}

int renameAsNew(const Place& place, const std::string& from) {
  const int dir = fdOf(place.folder->directory);
  if (::renameat2(dir, from.c_str(), dir, place.base.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno == EINVAL || errno == ENOSYS ? ENOTSUP : errno;
}

void removeEntry(const Folder& folder, const std::string& name) noexcept {
  ::unlinkat(fdOf(folder.directory), name.c_str(), 0);
}

std::vector<std::string> entriesStartingWith(const Folder& folder, const std::string& prefix) {
  std::vector<std::string> names;
  // The folder's own descriptor is read where it can be; a path-only one
  // cannot, and a folder the user may write but not read shows nothing.
  Handle reopened;
  int fd = fdOf(folder.directory);
  // The usual folder fits in a little room on the stack, which costs no
  // page of its own; a folder that fills it is read on in large pieces.
  alignas(dirent64) char small[1024];
  std::unique_ptr<char[]> large;
  std::span<char> buffer(small);
  ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
  if (got < 0 && errno == EBADF) {
    reopened = Handle(openAtRetrying(fd, ".", O_RDONLY | O_DIRECTORY));
    if (!reopened.valid()) return names;
    fd = fdOf(reopened);
    got = ::getdents64(fd, buffer.data(), buffer.size());
  }
  while (got > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
      // The type the folder records for the entry spares a look at each;
      // a file system that records none is asked.
      bool regular = entry->d_type == DT_REG;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat info {};
        regular = ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
      }
      if (regular) names.emplace_back(name);
    }
    // Less room left than a long name takes: the folder may go on.
    if (!large && buffer.size() - static_cast<std::size_t>(got) < sizeof(dirent64)) {
      large = std::make_unique_for_overwrite<char[]>(kListChunk);
      buffer = std::span<char>(large.get(), kListChunk);
    }
    got = ::getdents64(fd, buffer.data(), buffer.size());
  }
  return names;
}

int flushData(const Handle& file) {
  int result;
  do {
    result = ::fdatasync(fdOf(file));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int flushFolder(const Folder& folder) {
  // A path-only descriptor cannot be flushed (EBADF); one opened for
  // reading can, and the folder is opened so for it.
  Handle reopened;
  int fd = fdOf(folder.directory);
  int result;
  while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  if (result != 0 && errno == EBADF) {
    reopened = Handle(openAtRetrying(fd, ".", O_RDONLY | O_DIRECTORY));
    if (!reopened.valid()) return errno;
    fd = fdOf(reopened);
    while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
    }
  }
  // A file system that cannot flush a directory (EINVAL) has no more to
  // give than what it already did.
  return result == 0 || errno == EINVAL ? 0 : errno;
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
    return writeFailure(errno);
  }  // a file system without fallocate is written as it is
  return 0;
}

int writeAll(const Handle& file, std::string_view text, bool fromStart) {
  if (fromStart && ::lseek(fdOf(file), 0, SEEK_SET) < 0) return errno;
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t chunk = left < SSIZE_MAX ? left : SSIZE_MAX;
    const ssize_t n = ::write(fdOf(file), data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return writeFailure(errno);
    }
    if (n == 0) return kTookNothing;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

void cutTo(const Handle& file, std::uint64_t size) {
  if (::ftruncate(fdOf(file), static_cast<off_t>(size)) != 0) raiseEIO(writeFailure(errno));
}

void lockForWriting(const Handle& file) noexcept {
  // flock, not a POSIX record lock: it belongs to this open file, so no
  // other descriptor of this process can drop it by closing.
  while (::flock(fdOf(file), LOCK_EX) != 0 && errno == EINTR) {
  }
}

void unlock(const Handle& file) noexcept { ::flock(fdOf(file), LOCK_UN); }

bool standardFileId(int stream, FileId& id) {
  struct stat info {};
  if (::fstat(stream, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  id = idOf(info);
  return true;
}

int writeToStandard(int stream, std::string_view text, bool sync) {
  Handle borrowed(stream);
  int error = writeAll(borrowed, text);
  if (error == 0 && sync) error = flushData(borrowed);
  borrowed.release();
  return error;
}

void holdInterrupts() noexcept {
  if (cheapUsers > 0) {
    cheapDepth.fetch_add(1);
    return;
  }
  if (interruptDepth++ > 0) return;
  // The write signals ride along in the same mask: a single store ignores
  // them only this way, at no cost of its own.
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kInterrupts) sigaddset(&held, sig);
  for (int sig : kWriteSignals) sigaddset(&held, sig);
  pthread_sigmask(SIG_BLOCK, &held, &savedMask);
}

void releaseInterrupts() noexcept {
  if (cheapUsers > 0) {
    if (cheapDepth.fetch_sub(1) != 1) return;
    if (const int sig = heldSignal.exchange(0); sig != 0) passOn(sig, nullptr, nullptr);
    return;
  }
  if (--interruptDepth > 0) return;
  discardSentWriteSignals(savedMask);
  pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
}

bool interruptPending() noexcept {
  if (cheapUsers > 0) return cheapDepth.load() > 0 && heldSignal.load() != 0;
  if (interruptDepth == 0) return false;
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  // One the caller blocked itself stays pending after the release.
  for (int sig : kInterrupts) {
    if (sigismember(&pending, sig) == 1 && sigismember(&savedMask, sig) == 0) return true;
  }
  return false;
}

void beginCheapHolds() noexcept {
  if (cheapUsers++ > 0) return;
  struct sigaction noting {};
  noting.sa_sigaction = noteOrPassOn;
  noting.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&noting.sa_mask);
  for (int sig : kInterrupts) sigaddset(&noting.sa_mask, sig);
  for (std::size_t i = 0; i < kInterruptCount; ++i) {
    replaced[i] = ::sigaction(kInterrupts[i], &noting, &before[i]) == 0;
    // An ignored interrupt stays ignored: there is nothing to hold.
    if (replaced[i] && (before[i].sa_flags & SA_SIGINFO) == 0 && before[i].sa_handler == SIG_IGN) {
      ::sigaction(kInterrupts[i], &before[i], nullptr);
      replaced[i] = false;
    }
  }
}

void endCheapHolds() noexcept {
  if (--cheapUsers > 0) return;
  for (std::size_t i = 0; i < kInterruptCount; ++i) {
    if (replaced[i]) ::sigaction(kInterrupts[i], &before[i], nullptr);
  }
}

void holdWriteSignals() noexcept {
  if (writeHoldDepth++ > 0) return;
  // Ignored for a run of stores, or masked by an interrupt hold already.
  writeHoldMasked = writeSignalDepth == 0 && interruptDepth == 0;
  if (!writeHoldMasked) return;
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kWriteSignals) sigaddset(&held, sig);
  pthread_sigmask(SIG_BLOCK, &held, &writeHoldSavedMask);
}

void releaseWriteSignals() noexcept {
  if (--writeHoldDepth > 0 || !writeHoldMasked) return;
  discardSentWriteSignals(writeHoldSavedMask);
  pthread_sigmask(SIG_SETMASK, &writeHoldSavedMask, nullptr);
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
