// The network side of the service: listening, connections, timeouts,
// draining. Everything a response holds comes from respond.hpp.
#pragma once

#include "serve_options.hpp"
#include "respond.hpp"

namespace emblem::serve {

class EndpointService;

// Raises the soft open-file limit toward the hard one, lowers
// options.maxConnections to what the descriptors then allow, listens as
// `options` say, prints "listening on ADDR:PORT, up to N connections" (and
// why N is lower than asked) on standard error, and serves until SIGTERM or
// SIGINT; then stops accepting, answers the requests that had arrived, lets
// those in flight finish for up to options.drain, and returns 0. Returns 1
// after printing why when it cannot listen. `endpoints`, when given, draws
// endpoint badges and must outlive the call.
int runServer(const ServeOptions& options, ServiceConfig config, EndpointService* endpoints = nullptr);

}  // namespace emblem::serve
