// POSIX file access: whole-file reads and the replace-by-rename store.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_io.hpp"
#include "io_failure.hpp"

namespace emblemwright::internal {
namespace {

constexpr std::size_t kPipeChunk = 64 * 1024;
// Bytes of the target's name kept in its temporary name: with the dot and
// ".tmp-PID-N" that stays far below the usual 255-byte limit.
constexpr std::size_t kTemporaryStem = 100;

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  // Closes now and reports the failure: a full disk or a failed network
  // write may only show up here.
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) raiseEIO(errno);
  }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t chunk = left < SSIZE_MAX ? left : SSIZE_MAX;
    const ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseEIO(errno);
    }
    if (n == 0) raiseShortWrite();
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Writes `text` as the whole content of `name` in place. A regular file
// gets the room for the text reserved first, and is cut to the text's
// length only after it is written, so a full disk or a file size limit is
// reported before a byte of the old content changes.
void writeDirect(const std::string& name, std::string_view text) {
  Descriptor file(openRetrying(name.c_str(), O_WRONLY | O_CREAT, 0666));
  if (file.get() < 0) raiseEIO(errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) raiseEIO(errno);
  if (!S_ISREG(info.st_mode)) {
    writeAll(file.get(), text);  // a device or a FIFO: nothing to keep
    file.close();
    return;
  }
#if defined(__linux__)
  if (!text.empty() && ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    raiseEIO(errno);
  }  // a file system without fallocate is written as it is
#endif
  writeAll(file.get(), text);
  if (::ftruncate(file.get(), static_cast<off_t>(text.size())) != 0) raiseEIO(errno);
  file.close();
}

// For the whole store: a write past the file size limit (SIGXFSZ) or into
// a pipe nobody reads (SIGPIPE) fails with EFBIG or EPIPE, reported like any
// other write error, instead of ending the process with a temporary file
// left behind.
class WriteSignalsIgnored {
 public:
  WriteSignalsIgnored() noexcept {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &savedFileSize_);
    ::sigaction(SIGPIPE, &ignore, &savedPipe_);
  }
  WriteSignalsIgnored(const WriteSignalsIgnored&) = delete;
  WriteSignalsIgnored& operator=(const WriteSignalsIgnored&) = delete;
  ~WriteSignalsIgnored() {
    ::sigaction(SIGXFSZ, &savedFileSize_, nullptr);
    ::sigaction(SIGPIPE, &savedPipe_, nullptr);
  }

 private:
  struct sigaction savedFileSize_ {};
  struct sigaction savedPipe_ {};
};

// Keeps interrupts from ending the process between creating the temporary
// file and renaming it, so none is ever left behind; a pending Ctrl-C is
// delivered once the complete file is in place.
class InterruptsHeld {
 public:
  InterruptsHeld() noexcept {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
  }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// Removes the temporary file unless the rename consumed it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  const std::string& name() const noexcept { return name_; }
  void release() noexcept { name_.clear(); }

 private:
  std::string name_;
};

// Writes `text` beside `target` and renames it over `target`. `keepMode`
// is the permission set of the file being replaced, or -1 for a new file
// (which then gets the usual 0666 less the umask from open).
void replaceByRename(const std::string& target, std::string_view text, int keepMode) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) return writeDirect(target, text);  // names a directory; open reports it

  InterruptsHeld held;
  // A name as long as the file system allows leaves no room for a suffix;
  // the temporary name keeps only the start of it.
  const std::string stem =
      dir + "." + base.substr(0, kTemporaryStem) + ".tmp-" + std::to_string(::getpid()) + "-";
  int fd = -1;
  std::string tempName;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName = stem + std::to_string(attempt);
    fd = openRetrying(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  // No temporary file can be made here (a read-only directory holding a
  // writable file, say): the render has succeeded, so writing the target
  // itself can only be cut short by a failing disk, which is reported.
  if (fd < 0) return writeDirect(target, text);

  TemporaryFile temp(tempName);
  Descriptor file(fd);
  if (keepMode >= 0 && ::fchmod(fd, static_cast<mode_t>(keepMode)) != 0) raiseEIO(errno);
  writeAll(fd, text);
  file.close();
  if (::rename(temp.name().c_str(), target.c_str()) != 0) raiseEIO(errno);
  temp.release();
}

}  // namespace

// What a file opened for reading is, learnt from the open descriptor; a
// failed open, and a directory (EISDIR), raise.
struct stat readableInfo(const Descriptor& file) {
  if (file.get() < 0) raiseEIO(errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) raiseEIO(errno);
  if (S_ISDIR(info.st_mode)) raiseEIO(EISDIR);
  return info;
}

FileBytes readWholeFile(std::string_view path) {
  const std::string name(path);
  Descriptor file(openRetrying(name.c_str(), O_RDONLY));
  const struct stat info = readableInfo(file);

  // A regular file fits its size plus one byte, so the read that sees its
  // end needs no growth; pipes and devices grow by doubling.
  std::size_t capacity = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : kPipeChunk;
  FileBytes bytes{std::make_unique_for_overwrite<char[]>(capacity), 0};
  for (;;) {
    growIfFull(bytes, capacity);
    const ssize_t n = ::read(file.get(), bytes.data.get() + bytes.size, capacity - bytes.size);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseEIO(errno);
    }
    if (n == 0) break;
    bytes.size += static_cast<std::size_t>(n);
  }
  return bytes;
}

void readFileInPieces(std::string_view path, std::span<char> buffer, PieceSink& sink) {
  const std::string name(path);
  Descriptor file(openRetrying(name.c_str(), O_RDONLY));
  (void)readableInfo(file);

  std::size_t held = 0;
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer.data() + held, buffer.size() - held);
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

void storeFile(std::string_view path, std::string_view text) {
  const WriteSignalsIgnored writeSignals;
  std::string target(path);
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // Replace the file the link names and keep the link. A dangling link
    // is written through, which creates the file it names.
    char* resolved = ::realpath(target.c_str(), nullptr);
    if (resolved == nullptr) return writeDirect(target, text);
    target = resolved;
    std::free(resolved);
  }
  if (::stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) raiseEIO(errno);
    return replaceByRename(target, text, -1);
  }
  if (S_ISDIR(info.st_mode)) raiseEIO(EISDIR);
  if (!S_ISREG(info.st_mode)) return writeDirect(target, text);  // a device or a FIFO
  // A rename would replace a file its owner made read-only; opening it for
  // writing asks the same question the user's own tools would.
  {
    Descriptor probe(openRetrying(target.c_str(), O_WRONLY));
    if (probe.get() < 0) raiseEIO(errno);
  }
  replaceByRename(target, text, static_cast<int>(info.st_mode & 07777));
}

}  // namespace emblemwright::internal
