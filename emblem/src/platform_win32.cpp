// _isatty is true for the NUL device as well; only a console has a console
// mode. File names are UTF-8 in emblem and UTF-16 for Windows.
#include <windows.h>

#include <cstdio>

#include "platform.hpp"

namespace emblem::internal {

bool stderrIsTerminal() noexcept {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::FILE* openForReading(const std::string& path) noexcept {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                        static_cast<int>(path.size()), nullptr, 0);
  if (units <= 0 && !path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                      units);
  return _wfopen(wide.c_str(), L"rb");
}

}  // namespace emblem::internal
