// Icon embedding: the read of the file and its base64 text. The raw bytes
// are held once, and the text is written straight into the document, never into a reference string first, so a large icon costs
// its size plus that of the document.
#include "icon.hpp"

#include "emblemwright/svgtext/base64.hpp"

namespace emblemwright::internal {

FileBytes readIcon(std::string_view path) { return readWholeFile(path); }

// Line length 75 with an empty separator is one unbroken run: addEncoded.
void addIconText(std::string& out, const FileBytes& icon) { svgtext::addEncoded(out, icon.view()); }

}  // namespace emblemwright::internal
