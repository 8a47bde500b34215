// emblem: badges from the command line, in batches, or served over HTTP.
//
// The command line is read before the frame starts, since a usage error
// ends the run with status 2 and the frame knows only 0 and 1. Rendering and
// storing run inside the frame, so a failure gives the same two-line report
// as every other program.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "batch.hpp"
#include "emblemwright/cli/command_line.hpp"
#include "emblemwright/frame/frame.hpp"
#include "options.hpp"
#include "output.hpp"
#include "serve.hpp"

namespace {

// What the body runs, decided before the frame starts.
emblem::Invocation invocation;
emblem::ResolvedBadge badge;
bool anyLineFailed = false;

void body(int, char**) {
  if (invocation.batch) {
    anyLineFailed = emblem::runBatch(*invocation.batch).failed > 0;
    return;
  }
  emblem::emit(badge, invocation.output);
}

int usageError(const std::string& message) {
  const std::string text = "emblem: " + message + "\nRun 'emblem --help' to see every option.\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  return emblem::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) return emblem::serveCommand(argc - 1, argv + 1);
  try {
    std::optional<emblem::Invocation> parsed =
        emblem::parseArguments(emblemwright::cli::commandLineParams(argc, argv));
    if (!parsed) return frame::kExitSuccess;
    invocation = std::move(*parsed);
    if (!invocation.batch) badge = emblem::resolve(invocation.request);
  } catch (const emblem::UsageError& error) {
    return usageError(emblem::optionMessage(error));
  }
  const int status = frame::run(argc, argv, body);
  return status == frame::kExitSuccess && anyLineFailed ? frame::kExitFailure : status;
}
