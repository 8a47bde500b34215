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

}  // namespace emblem::internal
