// emblem: badges from the command line, in batches, or served over HTTP.
//
// Everything runs inside the frame, so that the console is set up (binary
// streams, UTF-8 code pages on Windows) before the first byte of help or of
// an error is written, and a failure gives the same two-line report as
// every other program. The frame knows only statuses 0 and 1: a usage
// error leaves with 2 from the body, after its message.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "batch.hpp"
#include "emblemwright/cli/command_line.hpp"
#include "emblemwright/frame/frame.hpp"
#include "options.hpp"
#include "output.hpp"
#include "serve.hpp"
#include "twin.hpp"

namespace {

bool anyLineFailed = false;

[[noreturn]] void leaveWithUsageError(const std::string& message) {
  const std::string text = "emblem: " + message + "\nRun 'emblem --help' to see every option.\n";
  frame::showErrorMessage(text);
  std::exit(emblem::kExitUsage);
}

void body(int argc, char** argv) {
  std::optional<emblem::Invocation> invocation;
  emblem::ResolvedBadge badge;
  try {
    invocation = emblem::parseArguments(emblemwright::cli::commandLineParams(argc, argv));
    if (!invocation) return;  // help or version printed
    if (!invocation->batch) badge = emblem::resolve(invocation->request);
  } catch (const emblem::UsageError& error) {
    leaveWithUsageError(emblem::optionMessage(error));
  }
  if (invocation->batch) {
    anyLineFailed = emblem::runBatch(*invocation->batch).failed > 0;
    return;
  }
  emblem::emit(badge, invocation->output);
}

}  // namespace

int main(int argc, char** argv) {
  // A plain SVG run costs one look at the words; a run the twin takes ends
  // here, in the twin, unless this program has none.
  const emblem::TwinNeed need = emblem::twinNeedOf(argc, argv);
  if (need != emblem::TwinNeed::none) emblem::runTwin(argv);
  if (need == emblem::TwinNeed::required) {
    leaveWithUsageError("PNG output needs emblem_dynamic, which this installation lacks");
  }
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) return emblem::serveCommand(argc - 1, argv + 1);
  const int status = frame::run(argc, argv, body);
  return status == frame::kExitSuccess && anyLineFailed ? frame::kExitFailure : status;
}
