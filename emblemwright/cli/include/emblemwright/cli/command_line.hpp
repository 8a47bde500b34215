// badge_cli's front end: from the process parameters to a written badge.
#pragma once

#include <string>
#include <vector>

#include "emblemwright/cli/export.hpp"

namespace emblemwright::cli {

// The parameters after the program name, as UTF-8 byte strings. On POSIX
// these are argv[1..]; on Windows they come from the process command line
// (argv there is in the ANSI code page and loses characters).
EMBLEMWRIGHT_CLI_API std::vector<std::string> commandLineParams(int argc, char** argv);

// Builds the fourteen settings from their defaults, applies every long
// option whose key is one of them and whose value is not empty, and hands
// the settings to the library (revision 2): newBadge, setFont, the font
// size, setIcon with path and colour, then write to the `filename` setting.
// Raises what parseInt and write raise; nothing is written before write.
EMBLEMWRIGHT_CLI_API void parseCommandLine(const std::vector<std::string>& params);

}  // namespace emblemwright::cli
