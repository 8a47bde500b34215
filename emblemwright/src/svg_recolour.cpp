// SVG logos drawn in one asked-for colour. A logo counts as one colour when
// every paint it gives (fill and stroke, as attributes, in style attributes
// and in style sheets), together with the black that shapes without a fill
// get, is the same colour; then each of those paints becomes the new one.
// Anything that draws colours no paint names (gradients, patterns, masks,
// filters, pictures) leaves the logo as it is.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ascii.hpp"
#include "emblemwright/failure/failure.hpp"
#include "image.hpp"
#include "xml_scan.hpp"

namespace emblemwright::internal {
namespace {

struct Edit {
  std::size_t offset;
  std::size_t length;  // 0: an insertion
  std::string text;
};

// A paint value as a colour key, so that "#FFF", "#ffffff" and "white"
// count as one; empty for values that paint nothing or inherit.
std::string colourKey(std::string_view value) {
  std::string key;
  for (const char c : trimmed(value)) key += lowerAscii(c);
  if (key == "none" || key == "transparent" || key == "inherit" || key == "initial" || key == "unset") {
    return {};
  }
  if (key == "black") return "#000000";
  if (key == "white") return "#ffffff";
  if (key.size() == 4 && key[0] == '#') {
    return std::string{'#', key[1], key[1], key[2], key[2], key[3], key[3]};
  }
  return key;
}

constexpr std::string_view kDefaultFill = "#000000";

bool isShape(std::string_view local) {
  constexpr std::string_view kShapes[] = {"path",    "rect",     "circle", "ellipse", "line",
                                          "polygon", "polyline", "text",   "tspan",   "textPath"};
  return std::find(std::begin(kShapes), std::end(kShapes), local) != std::end(kShapes);
}

// Elements whose colours no fill or stroke names.
bool drawsOwnColours(std::string_view local) {
  constexpr std::string_view kOwn[] = {"linearGradient", "radialGradient", "pattern", "mask",
                                       "image",          "filter",         "feImage", "feFlood"};
  return std::find(std::begin(kOwn), std::end(kOwn), local) != std::end(kOwn);
}

class PaintCollector final : public XmlVisitor {
 public:
  void startElement(const XmlElement& e) override {
    const bool inSvg = e.namespaceUri == kSvgNamespace || (e.namespaceUri.empty() && e.prefix.empty());
    bool fill = e.depth > 0 && fillInScope_[e.depth - 1];
    fillInScope_.resize(e.depth + 1);
    if (e.depth == 0) {
      rootNameEnd = e.nameEnd;
      needsNamespace = e.namespaceUri.empty();
    }
    if (inSvg && drawsOwnColours(e.local)) ownColours = true;
    for (const XmlAttribute& a : e.attributes) {
      if (!a.prefix.empty()) continue;
      if (a.local == "fill" || a.local == "stroke") {
        if (a.value != a.raw) {
          ownColours = true;  // a reference inside a paint: leave it be
          continue;
        }
        paint(a.rawOffset, a.raw);
        fill = fill || a.local == "fill";
      } else if (a.local == "style") {
        if (a.value != a.raw) {
          ownColours = true;
          continue;
        }
        fill = declarations(a.raw, a.rawOffset) || fill;
      }
    }
    fillInScope_[e.depth] = fill;
    if (e.depth == 0) rootHasFill = fill;
    if (inSvg && isShape(e.local) && !fill) defaultFillUsed = true;
    style_ = inSvg && e.local == "style";
  }

  void endElement(std::size_t) override { style_ = false; }

  void text(std::string_view raw, std::size_t rawOffset, std::size_t) override {
    if (!style_) return;
    if (raw.find('&') != std::string_view::npos) {
      ownColours = true;
      return;
    }
    if (styleSheet(raw, rawOffset)) sheetFill = true;
  }

  std::size_t rootNameEnd = 0;
  bool needsNamespace = false;
  bool rootHasFill = false;
  bool defaultFillUsed = false;
  bool sheetFill = false;   // a style sheet gives some element a fill
  bool ownColours = false;  // colours no paint names, or a paint we cannot read
  std::set<std::string> colours;
  std::vector<Edit> paints;  // where each colour paint is, its text to be replaced

 private:
  void paint(std::size_t offset, std::string_view value) {
    const std::string_view text = trimmed(value);
    std::string key = colourKey(text);
    if (key.empty()) return;
    if (key.starts_with("url(") || key.starts_with("context-")) {
      ownColours = true;
      return;
    }
    colours.insert(std::move(key));
    const auto at = static_cast<std::size_t>(text.data() - value.data());
    paints.push_back({offset + at, text.size(), {}});
  }

  // The declarations of a style attribute, or of one rule; true when one
  // of them is a fill.
  bool declarations(std::string_view css, std::size_t offset) {
    if (css.find("/*") != std::string_view::npos) {
      ownColours = true;  // a comment could hide a paint from this reading
      return false;
    }
    bool fill = false;
    std::size_t from = 0;
    while (from <= css.size()) {
      std::size_t end = css.find(';', from);
      if (end == std::string_view::npos) end = css.size();
      if (declaration(css.substr(from, end - from), offset + from)) fill = true;
      from = end + 1;
    }
    return fill;
  }

  // "name: value !important"; true for a fill.
  bool declaration(std::string_view text, std::size_t offset) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    std::string name;
    for (const char c : trimmed(text.substr(0, colon))) name += lowerAscii(c);
    if (name != "fill" && name != "stroke") return false;
    std::string_view value = text.substr(colon + 1);
    value = value.substr(0, value.find('!'));
    paint(offset + colon + 1, value);
    return name == "fill";
  }

  // A style sheet: each rule's declarations between braces; the text
  // before a '{' is a selector or an at-rule, which may hold colons too.
  bool styleSheet(std::string_view css, std::size_t offset) {
    if (css.find("/*") != std::string_view::npos) {
      ownColours = true;
      return false;
    }
    bool fill = false;
    std::size_t from = 0;
    while (from < css.size()) {
      const std::size_t end = css.find_first_of("{};", from);
      if (end == std::string_view::npos) break;
      if (css[end] != '{' && declaration(css.substr(from, end - from), offset + from)) fill = true;
      from = end + 1;
    }
    return fill;
  }

  std::vector<bool> fillInScope_;
  bool style_ = false;
};

bool isColourText(std::string_view colour) {
  return std::all_of(colour.begin(), colour.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(" #(),.%+-").find(c) != std::string_view::npos;
  });
}

}  // namespace

std::string recolouredSvg(std::string_view svg, std::string_view colour) {
  if (!isColourText(colour)) {
    throw failure::ValueError("invalid logo colour `" + shownInMessage(colour) + "`",
                              FAILURE_SITE("recolouredSvg"));
  }
  PaintCollector paints;
  if (scanSvg(svg, &paints).fault != XmlFault::none) return std::string(svg);
  std::vector<Edit> edits;
  if (paints.needsNamespace) {
    edits.push_back({paints.rootNameEnd, 0, " xmlns=\"" + std::string(kSvgNamespace) + "\""});
  }
  if (paints.defaultFillUsed && !paints.sheetFill) paints.colours.emplace(kDefaultFill);
  if (!colour.empty() && !paints.ownColours && paints.colours.size() <= 1) {
    for (Edit& paint : paints.paints) {
      paint.text = colour;
      edits.push_back(std::move(paint));
    }
    if (!paints.rootHasFill) {
      edits.push_back({paints.rootNameEnd, 0, " fill=\"" + std::string(colour) + "\""});
    }
  }
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
  std::string out;
  std::size_t grown = 0;
  for (const Edit& e : edits) grown += e.text.size();
  out.reserve(svg.size() + grown);
  std::size_t at = 0;
  for (const Edit& e : edits) {
    out.append(svg.substr(at, e.offset - at));
    out += e.text;
    at = e.offset + e.length;
  }
  out.append(svg.substr(at));
  return out;
}

}  // namespace emblemwright::internal
