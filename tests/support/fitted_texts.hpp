// Editing a fitted document's texts for picture tests: a text's ink is
// what changes when the document is drawn without it, whatever colours
// the style draws it in.
#pragma once

#include <cstdint>
#include <string>

#include "emblemwright/svgtext/convert.hpp"

namespace testsupport {

// The document with the <text> elements anchored at `anchor` (thousandths)
// taken out.
inline std::string withoutTextsAt(std::string svg, std::int64_t anchor) {
  const std::string start = "<text x=\"" + svgtext::thousandthsToStr(anchor) + "\"";
  for (std::size_t at; (at = svg.find(start)) != std::string::npos;) {
    svg.erase(at, svg.find("</text>", at) + 7 - at);
  }
  return svg;
}

}  // namespace testsupport
