// Icon embedding: the read of the file. The raw bytes are held once, and
// the renderer writes their text straight into the document, never into a
// reference string first, so a large icon costs its size plus that of the
// document; the streamed form holds one piece of it at a time.
#include "icon.hpp"

#include <cerrno>
#include <string>
#include <utility>

#include "io_failure.hpp"

namespace emblemwright::internal {

platform::Handle openIcon(std::string_view path) {
  const std::string name(path);
  // The C calls would see only the part before the NUL byte.
  if (name.find('\0') != std::string::npos) raiseCannotOpenIcon(path, EINVAL);
  platform::Opened icon = platform::openForReading(name);
  if (icon.error != 0) raiseCannotOpenIcon(path, icon.error);
  return std::move(icon.file);
}

FileBytes readIcon(std::string_view path) { return platform::readAll(openIcon(path)); }

void readIconInPieces(std::string_view path, std::span<char> buffer, DocumentSink& sink) {
  platform::readInPieces(openIcon(path), buffer, sink);
}

}  // namespace emblemwright::internal
