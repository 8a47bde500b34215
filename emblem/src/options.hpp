// emblem's command line: what a run is asked to do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "request.hpp"

namespace emblem {

inline constexpr int kExitUsage = 2;

struct Invocation {
  BadgeRequest request{};
  std::string output = "-";            // "-" is standard output
  std::optional<std::string> batch{};  // a JSON Lines file, "-" for standard input
};

// Parses the parameters after the program name. Prints the help or the
// version to standard output and returns nothing when one was asked for.
// Raises UsageError, with the message to show, for anything it cannot run:
// an unknown option (naming the closest known one), a missing or doubled
// label or value, an option without its value, options mixed with --batch.
// Fields are checked later, by resolve().
std::optional<Invocation> parseArguments(const std::vector<std::string>& params);

// A resolve() message in the command line's terms: "invalid label_color"
// becomes "invalid --label-color".
std::string optionMessage(const UsageError& error);

}  // namespace emblem
