// Icon embedding: the `image` element, the read of the file and its base64
// text. The raw bytes are held once, and the text is written straight into
// the document, never into a reference string first, so a large icon costs
// its size plus that of the document.
#include "icon.hpp"

#include <cerrno>
#include <string>
#include <utility>

#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/string_table.hpp"
#include "io_failure.hpp"

namespace emblemwright::internal {

void appendIconElement(const svgtext::XmlNode& svg, std::string reference, std::string_view side,
                       std::string_view x, std::string_view fill) {
  auto attributes = svgtext::newStringTable(svgtext::TableMode::modeCaseSensitive);
  attributes->put("xlink:href", std::move(reference));
  attributes->put("width", std::string(side));
  attributes->put("height", std::string(side));
  attributes->put("x", std::string(x));
  attributes->put("y", "0");
  attributes->put("fill", std::string(fill));
  svgtext::addChild(svg, svgtext::newXmlTree("image", {}, std::move(attributes)));
}

FileBytes readIcon(std::string_view path) {
  const std::string name(path);
  // The C calls would see only the part before the NUL byte.
  if (name.find('\0') != std::string::npos) raiseCannotOpenIcon(path, EINVAL);
  const platform::Opened icon = platform::openForReading(name);
  if (icon.error != 0) raiseCannotOpenIcon(path, icon.error);
  return platform::readAll(icon.file);
}

// Line length 75 with an empty separator is one unbroken run: addEncoded.
void addIconText(std::string& out, const FileBytes& icon) { svgtext::addEncoded(out, icon.view()); }

}  // namespace emblemwright::internal
