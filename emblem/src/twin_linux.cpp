// The static program's side of the twin (twin.hpp): the twin's file is
// found from /proc/self/exe, the program's own file, at one of two places
// fixed at build time relative to it.
#include <unistd.h>

#include <climits>
#include <string>

#include "twin.hpp"

namespace emblem {

bool hasTwin() noexcept { return true; }

void runTwin(char** argv) noexcept {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof self) return;
  std::string folder(self, static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/') + 1);
  // Next to the program in a build tree; in libexec/emblemwright in an
  // installed one.
  for (const char* relative : {EMBLEM_TWIN_NEXT_TO_PROGRAM, EMBLEM_TWIN_FROM_BINDIR}) {
    const std::string twin = folder + relative;
    if (::access(twin.c_str(), X_OK) == 0) ::execv(twin.c_str(), argv);
  }
}

}  // namespace emblem
