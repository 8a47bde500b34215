#include <unistd.h>

#include "platform.hpp"

namespace emblem::internal {

bool stderrIsTerminal() noexcept { return ::isatty(STDERR_FILENO) == 1; }

std::FILE* openForReading(const std::string& path) noexcept { return std::fopen(path.c_str(), "rb"); }

}  // namespace emblem::internal
