// Windows side of the frame: binary standard streams and UTF-8 console code
// pages at start-up, standard error through WriteFile, _exit.
//
// The signal handlers themselves are the C runtime's: it turns Ctrl-C into
// SIGINT on a thread of its own and faults into SIGSEGV, SIGFPE and SIGILL.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include "platform.hpp"

namespace frame::internal {
namespace {

bool hasHandle(DWORD which) noexcept {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void setUpConsole() noexcept {
  // In text mode the C runtime would write every "\n" of the SVG and of the
  // report as "\r\n" and end reading at a Ctrl-Z byte. A stream the process
  // was started without is left alone: the runtime treats a mode change on
  // it as a misuse.
  const DWORD handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd < 3; ++fd) {
    if (hasHandle(handles[fd])) _setmode(fd, _O_BINARY);
  }
  // UTF-8 text, such as a label echoed in a message, then shows as typed.
  // Without a console (output to a pipe or a file) these fail harmlessly.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

void writeToStderr(const char* data, std::size_t size) noexcept {
  // WriteFile on the raw handle takes no C runtime lock, so a signal
  // handler running on the runtime's Ctrl-C thread cannot wait for one.
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  while (size > 0) {
    const DWORD chunk = size < 0x40000000u ? static_cast<DWORD>(size) : 0x40000000u;
    DWORD written = 0;
    if (!WriteFile(err, data, chunk, &written, nullptr) || written == 0) return;
    data += written;
    size -= written;
  }
}

// Ends the process with ExitProcess and no atexit handlers or destructors.
void exitNow(int status) noexcept { ::_exit(status); }

}  // namespace frame::internal
