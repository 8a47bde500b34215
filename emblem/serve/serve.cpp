/*
 * Refuses to serve: prints a notice on standard error, returns 1.
 */
#include "serve.hpp"

#include <cstdio>

namespace emblem {

int serveCommand(int, char**) {
  std::fputs("emblem serve: not available in this build\n", stderr);
  return 1;
}

}  // namespace emblem
