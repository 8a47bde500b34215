// emblem's command line: what a run is asked to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "request.hpp"
#include "serve_options.hpp"

namespace emblem {

struct Field;

inline constexpr int kExitUsage = 2;

struct Invocation {
  enum class Mode : std::uint8_t { badge, batch, serve };
  Mode mode = Mode::badge;
  BadgeRequest request{};             // badge: the one badge, its output among its fields
  std::vector<const Field*> given{};  // badge: the fields the command line gave, over a document's
  std::string batch{};                // batch: a JSON Lines file, "-" for standard input
  serve::ServeOptions serve{};        // serve
  bool verbose = false;               // failures as the two-line report, raise site and all

  // Whether the run needs more than drawing one badge: the service or a
  // batch. Known as soon as the parameters are parsed, so that a program
  // that leaves those parts out can hand the run on at once.
  bool needsFullProgram() const noexcept { return mode != Mode::badge; }
};

// Parses the parameters after the program name; a first parameter `serve`
// asks for the service and the rest are its options. Prints the help or
// the version to standard output and returns nothing when one was asked
// for. Raises UsageError for anything it cannot run: an unknown option
// (naming the closest known one), a missing or doubled label or value, an
// option without its value, options mixed with --batch. Field values are
// checked later, by resolve().
std::optional<Invocation> parseArguments(const std::vector<std::string>& params);

// A usage problem in the command line's words: options by their spelling
// (`invalid --label-color 'x': expected ...`). Echoed input is shown as
// typed; the caller makes the line printable.
std::string commandLineMessage(const UsageError& error);

}  // namespace emblem
