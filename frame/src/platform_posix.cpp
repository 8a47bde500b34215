// POSIX side of the frame: standard error through write(2), _exit, and a
// standard error that may be a closed pipe.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform.hpp"

namespace frame::internal {

// A report written to a pipe whose reader has gone (`badge_cli 2>&1 | head
// -c0`) must not end the run by SIGPIPE, nor one written to a file past the
// file size limit (`ulimit -f`) by SIGXFSZ: the write fails quietly and the
// status stays 1. The store reports EPIPE and EFBIG for its output the same
// way.
void setUpConsole() noexcept {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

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
