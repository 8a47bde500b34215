// Icon embedding. The file is read whole at every rendering and never
// inspected: whatever it holds is labelled PNG. A large icon is held once as
// raw bytes and once as text; the raw bytes are gone before the document is
// written out.
#include "icon.hpp"

#include <string>
#include <utility>

#include "file_io.hpp"
#include "svgtext/base64.hpp"
#include "svgtext/convert.hpp"

namespace emblemwright::internal {
namespace {

constexpr std::string_view kDataUriPrefix = "data:image/png;base64,";

// The raw bytes live only inside this function; the reference is built in
// place, so at most raw + text are held at once.
std::string iconReference(std::string_view path) {
  const FileBytes bytes = readWholeFile(path);
  std::string reference(kDataUriPrefix);
  // Line length 75 with an empty separator: one unbroken run.
  svgtext::addEncoded(reference, bytes.view());
  return reference;
}

}  // namespace

void appendIcon(const svgtext::XmlNode& svg, const BadgeRecord& badge, const Geometry& geometry) {
  const std::string side = svgtext::intToStr(badge.height);
  auto attributes = svgtext::newStringTable(svgtext::TableMode::modeCaseSensitive);
  attributes->put("xlink:href", iconReference(badge.image_path));
  attributes->put("width", side);
  attributes->put("height", side);
  attributes->put("x", std::string(geometry.radiusText));
  attributes->put("y", "0");
  attributes->put("fill", badge.image_color);
  svgtext::addChild(svg, svgtext::newXmlTree("image", {}, std::move(attributes)));
}

}  // namespace emblemwright::internal
