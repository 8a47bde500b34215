// Icon embedding: the read of the file. The raw bytes are held once, and
// the renderer writes their text straight into the document, never into a
// reference string first, so a large icon costs its size plus that of the
// document.
#include "icon.hpp"

namespace emblemwright::internal {

FileBytes readIcon(std::string_view path) { return readWholeFile(path); }

}  // namespace emblemwright::internal
