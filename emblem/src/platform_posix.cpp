#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform.hpp"

namespace emblem::internal {

bool stderrIsTerminal() noexcept { return ::isatty(STDERR_FILENO) == 1; }

int openInput(const std::string& path) noexcept {
  if (path == "-") return STDIN_FILENO;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) noexcept {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

std::optional<std::uint64_t> regularFileSize(int fd) noexcept {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

void closeInput(int fd) noexcept {
  if (fd != STDIN_FILENO) ::close(fd);
}

FifoOutput openFifoOutput(const std::string& path) noexcept {
  // The name is only a hint: opening every output here would tell file
  // watchers it was written. What counts is what the descriptor says.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) return {};
  int fd;
  do {
    // O_CREAT, as `>` opens: in a sticky folder the kernel then refuses a
    // FIFO planted by someone else. Had the FIFO gone meanwhile, the new
    // empty file is handed to the store like any.
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_CREAT, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, errno == ENXIO ? ENXIO : 0};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return {};
  }
  return {fd, 0};
}

std::size_t lastSeparator(const std::string& path) noexcept { return path.rfind('/'); }

std::vector<std::string> fifoNamesIn(const std::string& folder) noexcept {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  try {
    while (const dirent* entry = ::readdir(dir)) {
      bool fifo = entry->d_type == DT_FIFO;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat info {};
        fifo = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISFIFO(info.st_mode);
      }
      if (fifo) names.emplace_back(entry->d_name);
    }
  } catch (...) {
    names.clear();  // no memory for a name: the store's own open decides
  }
  ::closedir(dir);
  return names;
}

int writeAndClose(int fd, std::string_view bytes) noexcept {
  int error = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

}  // namespace emblem::internal
