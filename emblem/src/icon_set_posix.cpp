// Where the running program's file is, on Linux: the kernel's link to it.
#include <unistd.h>

#include <string>

#include "icon_set.hpp"

namespace emblem::internal {

std::string programFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

}  // namespace emblem::internal
