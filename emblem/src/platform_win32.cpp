// _isatty is true for the NUL device as well; only a console has a console
// mode. File names are UTF-8 in emblem and UTF-16 for Windows. Standard
// input is in binary mode already (the frame sets it up).
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform.hpp"

namespace emblem::internal {

bool stderrIsTerminal() noexcept {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int openInput(const std::string& path) noexcept {
  if (path == "-") return 0;
  if (path.size() > INT_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int size = static_cast<int>(path.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (units <= 0) {
    errno = ENOENT;
    return -1;
  }
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), units);
  return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) noexcept {
  return _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

std::optional<std::uint64_t> regularFileSize(int fd) noexcept {
  struct _stat64 info {};
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

void closeInput(int fd) noexcept {
  if (fd != 0) _close(fd);
}

FifoOutput openFifoOutput(const std::string&) noexcept { return {}; }

std::size_t lastSeparator(const std::string& path) noexcept { return path.find_last_of("/\\"); }

std::vector<std::string> fifoNamesIn(const std::string&) noexcept { return {}; }

int writeAndClose(int fd, std::string_view) noexcept {
  _close(fd);
  return 0;
}

}  // namespace emblem::internal
