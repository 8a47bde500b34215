// POSIX side of the frame: standard error through write(2), _exit.
#include <unistd.h>

#include <cerrno>

#include "platform.hpp"

namespace frame::internal {

void setUpConsole() noexcept {}

void writeToStderr(const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report to
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void exitNow(int status) noexcept { ::_exit(status); }

}  // namespace frame::internal
