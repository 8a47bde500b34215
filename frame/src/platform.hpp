// The little the frame needs from the operating system, one file per
// platform (platform_posix.cpp, platform_win32.cpp), chosen by CMake.
#pragma once

#include <cstddef>

namespace frame::internal {

// Console set-up before the main body runs (on POSIX SIGPIPE and SIGXFSZ
// ignored; on Windows binary standard streams and UTF-8 code pages).
void setUpConsole() noexcept;

// Writes all `size` bytes to standard error, retrying short writes.
// Async-signal-safe: no allocation, no stdio.
void writeToStderr(const char* data, std::size_t size) noexcept;

// Ends the process at once with `status`, without running destructors.
[[noreturn]] void exitNow(int status) noexcept;

}  // namespace frame::internal
