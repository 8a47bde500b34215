// What emblem asks of the operating system beyond the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emblem::internal {

// Whether standard error is an interactive terminal (a console on Windows),
// where a progress bar may be drawn.
bool stderrIsTerminal() noexcept;

// A file descriptor for reading the file named by the UTF-8 `path` in
// binary, or standard input's for "-"; -1 with errno set when it cannot be
// opened.
int openInput(const std::string& path) noexcept;

// Reads what is there, up to `size` bytes, waiting only until some arrive:
// a batch fed through a pipe is rendered line by line as it comes. Returns
// 0 at the end and -1 with errno set on an error.
std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) noexcept;

// The size of the regular file `fd` reads, or nothing for a pipe or device.
std::optional<std::uint64_t> regularFileSize(int fd) noexcept;

// Closes what openInput opened (standard input stays open).
void closeInput(int fd) noexcept;

// An output that is a FIFO, opened for writing without waiting for a
// reader: `fd` ready for blocking writes, or `error` ENXIO when nobody
// reads it. Neither for anything else (fd -1, error 0): a file, a name not
// there yet, a device, a FIFO on Windows, which has none.
struct FifoOutput {
  int fd = -1;
  int error = 0;
};
FifoOutput openFifoOutput(const std::string& path) noexcept;

// Where the folder part of `path` ends (its last separator: '/', and on
// Windows '\\' too), or npos for a bare name.
std::size_t lastSeparator(const std::string& path) noexcept;

// The names in `folder` that are FIFOs, or links to one; none when the
// folder cannot be read (or on Windows). One listing, so that a batch
// learns it once per folder rather than with a look per badge.
std::vector<std::string> fifoNamesIn(const std::string& folder) noexcept;

// Writes all of `bytes` to `fd` and closes it; the errno of the first
// failure, or 0.
int writeAndClose(int fd, std::string_view bytes) noexcept;

}  // namespace emblem::internal
