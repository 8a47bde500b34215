// emblem: badges from the command line, in batches, or served over HTTP.
//
// Every run, the service's included, goes through the frame, so that the
// console is set up (binary streams, UTF-8 code pages on Windows) before
// the first byte of help or of an error is written, and a failure nothing
// else handled still gives the report rather than an abort. The service
// runs in the frame's variant that leaves SIGINT and SIGTERM to its drain.
// The frame knows only statuses 0 and 1: a usage error leaves with 2 from
// the body, after its message.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "batch.hpp"
#include "document_request.hpp"
#include "emblemwright/cli/command_line.hpp"
#include "emblemwright/frame/frame.hpp"
#include "logo.hpp"
#include "options.hpp"
#include "output.hpp"
#include "png.hpp"
#include "printable.hpp"
#include "serve.hpp"
#include "twin.hpp"

namespace {

int runStatus = frame::kExitSuccess;

[[noreturn]] void leaveWithUsageError(std::string_view program, const std::string& message,
                                      std::string_view hint) {
  std::string text(program);
  text += ": ";
  emblem::appendPrintable(text, message);
  text += '\n';
  text += hint;
  frame::showErrorMessage(text);
  std::exit(emblem::kExitUsage);
}

[[noreturn]] void leaveWithUsageError(const emblem::UsageError& error) {
  leaveWithUsageError("emblem", emblem::commandLineMessage(error),
                      "Run 'emblem --help' to see every option.\n");
}

void serve(const emblem::serve::ServeOptions& options) {
  try {
    runStatus = emblem::serveCommand(options);
  } catch (const emblem::UsageError& error) {
    leaveWithUsageError("emblem serve", emblem::commandLineMessage(error),
                        "(emblem serve --help lists the options)\n");
  }
}

// A failure of emblem's own (not a batch line's): one line for a person,
// the two-line report of every program under --verbose.
void report(const failure::Failure& failure, bool verbose) {
  if (verbose) {
    frame::showErrorMessage(
        frame::formatReport(failure.name(), emblem::printable(failure.message()), &failure.site()));
  } else {
    frame::showErrorMessage("emblem: " + emblem::printable(emblem::personMessage(failure)) + "\n");
  }
  runStatus = frame::kExitFailure;
}

void body(int argc, char** argv) {
  std::optional<emblem::Invocation> invocation;
  try {
    invocation = emblem::parseArguments(emblemwright::cli::commandLineParams(argc, argv));
  } catch (const emblem::UsageError& error) {
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0)
      leaveWithUsageError("emblem serve", emblem::commandLineMessage(error),
                          "(emblem serve --help lists the options)\n");
    leaveWithUsageError(error);
  }
  if (!invocation) return;  // help or version printed
  switch (invocation->mode) {
    case emblem::Invocation::Mode::serve: serve(invocation->serve); return;
    case emblem::Invocation::Mode::batch:
      try {
        if (emblem::runBatch(invocation->batch).failed > 0) runStatus = frame::kExitFailure;
      } catch (const failure::Failure& failure) {
        report(failure, invocation->verbose);
      }
      return;
    case emblem::Invocation::Mode::badge: break;
  }
  // PNG is drawn by the twin where this program leaves the rasteriser out;
  // decided before a document is read from standard input, which the twin
  // must find unread.
  if (emblem::drawsPng(invocation->request) && !emblem::pngAvailable()) {
    emblem::runTwin(argv);
    leaveWithUsageError("emblem",
                        emblem::hasTwin() ? "PNG output needs emblem_dynamic, which this installation lacks"
                                          : "PNG output is not built into this emblem: it needs librsvg",
                        "Run 'emblem --help' to see every option.\n");
  }
  try {
    emblem::ResolvedBadge badge;
    std::vector<std::string> warnings;
    try {
      badge = emblem::resolve(emblem::withDocument(invocation->request, invocation->given));
      const emblem::InstalledLogos logos;
      warnings = emblem::attachLogo(badge, logos);
    } catch (const emblem::UsageError& error) {
      leaveWithUsageError(error);
    }
    for (const std::string& warning : warnings)
      frame::showErrorMessage("emblem: warning: " + emblem::printable(warning) + "\n");
    emblem::emit(badge, badge.output);
  } catch (const failure::Failure& failure) {
    report(failure, invocation->verbose);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A plain SVG run costs one look at the words; a run the twin takes ends
  // here, in the twin, unless this program has none. PNG, which the words
  // cannot tell, is handed over once the parameters are read.
  if (emblem::twinNeedOf(argc, argv) != emblem::TwinNeed::none) emblem::runTwin(argv);
  const bool serving = argc > 1 && std::strcmp(argv[1], "serve") == 0;
  const int status = frame::run(argc, argv, body,
                                serving ? frame::Interrupts::leftToBody : frame::Interrupts::reported);
  return status == frame::kExitSuccess ? runStatus : status;
}
