// `emblem serve`: the badge service.
#pragma once

#include "serve_options.hpp"

namespace emblem {

// Runs the service as `options` say and returns the process exit status:
// 0 after a drain, 1 when it cannot listen. Raises UsageError when an
// option names something that is not there (an icon folder). Leaves
// SIGINT and SIGTERM to the service's own drain.
int serveCommand(const serve::ServeOptions& options);

}  // namespace emblem
