// Splitting a Windows command line into parameters, as a pure function so
// that the rules are compiled and tested on every platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/cli/export.hpp"

namespace emblemwright::cli {

// The parameters of `commandLine` (UTF-8 bytes), the program name dropped.
// Blanks (space, tab) separate parameters outside quotes; CR and LF are
// skipped before a parameter but belong to one once it has started; '"'
// opens and closes quoted stretches, '""' inside one is a literal quote,
// and backslashes are literal unless a run of them precedes a quote.
EMBLEMWRIGHT_CLI_API std::vector<std::string> splitCommandLine(std::string_view commandLine);

}  // namespace emblemwright::cli
