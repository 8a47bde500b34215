// What emblem asks of the operating system beyond the standard library.
#pragma once

#include <cstdio>
#include <string>

namespace emblem::internal {

// Whether standard error is an interactive terminal (a console on Windows),
// where a progress bar may be drawn.
bool stderrIsTerminal() noexcept;

// Opens the file named by the UTF-8 `path` for binary reading; null with
// errno set when it cannot.
std::FILE* openForReading(const std::string& path) noexcept;

}  // namespace emblem::internal
