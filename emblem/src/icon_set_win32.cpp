// Where the running program's file is, on Windows: its module's path, as
// UTF-8 like every other path the programs use.
#include <windows.h>

#include <string>

#include "icon_set.hpp"

namespace emblem::internal {

std::string programFolder() {
  std::wstring wide(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  if (n == 0 || n >= wide.size()) return {};
  wide.resize(n);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), nullptr, 0, nullptr,
                                       nullptr);
  std::string path(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), path.data(), size, nullptr, nullptr);
  return path.substr(0, path.find_last_of("\\/"));
}

}  // namespace emblem::internal
