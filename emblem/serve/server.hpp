// The network side of the service: listening, connections, timeouts,
// draining. Everything a response holds comes from respond.hpp.
#pragma once

#include "serve_options.hpp"
#include "respond.hpp"

namespace emblem::serve {

// Listens as `options` say, prints "listening on ADDR:PORT" on standard
// error, and serves until SIGTERM or SIGINT; then stops accepting, lets
// requests in flight finish for up to options.drain, and returns 0.
// Returns 1 after printing why when it cannot listen.
int runServer(const ServeOptions& options, ServiceConfig config);

}  // namespace emblem::serve
