// `emblem serve` on Windows: the service is built for POSIX systems, where
// it runs in containers and behind load balancers.
#include <cstdio>

#include "serve.hpp"

namespace emblem {

int serveCommand(const serve::ServeOptions&) {
  std::fputs("emblem serve: the badge service is not built for Windows; run it on Linux\n", stderr);
  return 1;
}

}  // namespace emblem
