// `emblem serve`: the badge service.
#pragma once

namespace emblem {

// Runs the service with the arguments after "serve" (argv[0] is "serve").
// Returns the process exit status.
int serveCommand(int argc, char** argv);

}  // namespace emblem
