// The file system as the renderer needs it, one implementation per platform
// (file_io_posix.cpp, file_io_win32.cpp), chosen by CMake. Paths are UTF-8
// byte strings used unchanged; nothing translates line ends.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace emblemwright::internal {

// The raw bytes of a file, in a buffer that is never zero-filled first: a
// large icon is written once by the read and read once by the encoder.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const noexcept { return {data.get(), size}; }
};

// Doubles a full read buffer of `capacity` bytes, keeping what it holds:
// pipes and devices, whose size is not known up front, grow this way.
inline void growIfFull(FileBytes& bytes, std::size_t& capacity) {
  if (bytes.size < capacity) return;
  const std::size_t grown = capacity * 2;
  auto larger = std::make_unique_for_overwrite<char[]>(grown);
  std::memcpy(larger.get(), bytes.data.get(), bytes.size);
  bytes.data = std::move(larger);
  capacity = grown;
}

// All bytes of the file at `path`, read to its end in binary mode. Works for
// non-regular files too (a pipe, /dev/stdin).
// Raises IOError "errno: N `text`" (raiseEIO) when the file cannot be
// opened or read; a directory gives EISDIR.
FileBytes readWholeFile(std::string_view path);

// Receives a file's bytes piece by piece.
class PieceSink {
 public:
  virtual void take(std::string_view piece) = 0;

 protected:
  PieceSink() = default;
  PieceSink(const PieceSink&) = default;
  PieceSink& operator=(const PieceSink&) = default;
  ~PieceSink() = default;
};

// Reads the file at `path` to its end through `buffer`, so that memory does
// not grow with the file: every piece handed to `sink` fills the whole
// buffer except the last, which may be shorter or empty and is always
// handed. Raises what readWholeFile raises, before any piece when the file
// cannot be opened.
// @pre !buffer.empty()
void readFileInPieces(std::string_view path, std::span<char> buffer, PieceSink& sink);

// Stores `text` as the whole content of `path` so that no failure or
// interruption leaves a partial or empty file where a complete one stood:
// a new path or an existing regular file is written to a temporary file in
// the same directory and renamed over it (keeping the permission bits of
// the existing file); a symbolic link is followed and the file it names is
// replaced; a target that exists but is not a regular file (a device, a
// FIFO) is written directly. An existing file the caller may not write is
// not replaced.
// Raises IOError (raiseEIO) with the errno of opening `path` for writing, or
// of a failed write, flush or close; "cannot write to stream" (fsWriteData)
// for a write that took fewer bytes without an error.
void storeFile(std::string_view path, std::string_view text);

}  // namespace emblemwright::internal
