// The element tree of a badge document, with every badge value taken from
// a slot. Its shape (the elements, their attributes in written order, the
// indentation) depends only on whether the shadow filter is drawn and
// whether there is an icon: that is what lets the renderer serialise it
// once per shape, with placeholders in the slots.
#include "build_tree.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "emblemwright/svgtext/string_table.hpp"

namespace emblemwright::internal {
namespace {

using svgtext::addChild;
using svgtext::childAt;
using svgtext::newXmlTree;
using svgtext::toXmlAttributes;
using svgtext::XmlNode;

// Assembles the SVG document from slot texts. buildTree makes the gradient, the group of boxes and
// the group of texts as separate nodes, fills each one, and only then moves them under the root in
// painting order. Elements refer to each other by fixed ids, so an id and the url(#...) that names
// it have to change together.
constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";

XmlNode element(std::string_view tag, std::initializer_list<svgtext::Attr> attributes) {
  return newXmlTree(tag, {}, toXmlAttributes(attributes));
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// The drop-shadow filter the texts may refer to; present whether or not a
// text uses it.
XmlNode shadowDefinitions(const SlotTexts& t) {
  // The defs element carries no attributes, hence the empty table.
  XmlNode defs = newXmlTree("defs", {}, svgtext::newStringTable(svgtext::TableMode::modeCaseSensitive));
  addChild(defs,
           element("filter",
                   {{"id", "drop_shadow"}, {"x", "0"}, {"y", "0"}, {"width", "200%"}, {"height", "200%"}}));
  // Taken back out of the tree because the filter was handed to defs as a temporary; the steps
  // below are added to the node defs holds.
  const XmlNode& filter = childAt(defs, 0);
  // The three steps are chained by their result names: the text's alpha is shifted by dx and dy
  // into offOut, offOut is blurred into blurOut, and the original text is blended on top of
  // blurOut.
  addChild(filter, element("feOffset",
                           {{"result", "offOut"}, {"in", "SourceAlpha"}, {"dx", t[kDx]}, {"dy", t[kDy]}}));
  addChild(filter,
           element("feGaussianBlur", {{"result", "blurOut"}, {"in", "offOut"}, {"stdDeviation", "1"}}));
  addChild(filter, element("feBlend", {{"in", "SourceGraphic"}, {"in2", "blurOut"}, {"mode", "normal"}}));
  return defs;
}

XmlNode textElement(std::string_view x, std::string_view y, std::string_view fill, bool shadowFilters,
                    std::string_view filter) {
  // Without shadows the attribute is left out altogether rather than written empty, and the filter
  // argument is ignored.
  if (!shadowFilters) return element("text", {{"x", x}, {"y", y}, {"fill", fill}});
  return element("text", {{"x", x}, {"y", y}, {"fill", fill}, {"filter", filter}});
}

// The icon: the whole file as a data URI, as high and wide as the badge.
XmlNode iconElement(const SlotTexts& t) {
  // Both sides come from the height slot, so a badge 20 high gets a 20 by 20 image whatever its
  // width. The xlink prefix relies on the namespace declared on the root.
  return element("image", {{"xlink:href", concat({kDataUriPrefix, t[kIconData]})},
                           {"width", t[kHeight]},
                           {"height", t[kHeight]},
                           {"x", t[kRadius]},
                           {"y", "0"},
                           {"fill", t[kIconColor]}});
}

}  // namespace

XmlNode buildTree(const SlotTexts& t, bool shadowFilters, bool icon) {
  const std::string labelStyle = concat({"fill:", t[kLabelColor]});
  const std::string valueStyle = concat({"fill:", t[kValueColor]});

  // Null when shadows are off, which is what the test before attaching it below relies on.
  XmlNode defs = shadowFilters ? shadowDefinitions(t) : nullptr;
  XmlNode svg = element("svg", {{"xmlns", kSvgNamespace},
                                {"xmlns:xlink", kXlinkNamespace},
                                {"width", t[kWidth]},
                                {"height", t[kHeight]}});
  XmlNode maskGroup = element("g", {{"mask", "url(#gradient)"}});
  // The fill here is only inherited; each text sets a fill of its own, which wins over it.
  XmlNode textGroup = element(
      "g", {{"font-family", t[kFont]}, {"font-size", t[kFontSize]}, {"fill", t[kLabelColor]}});

  // With x2 at 0 and y2 at 100% the gradient runs straight down, from top to bottom.
  XmlNode gradient = element("linearGradient", {{"id", "gradient"}, {"x2", "0"}, {"y2", "100%"}});
  addChild(gradient,
           element("stop", {{"offset", "0"}, {"stop-color", "#bbb"}, {"stop-opacity", t[kOpacity]}}));
  // No stop-color is given, so SVG's default, black, applies.
  addChild(gradient, element("stop", {{"offset", "1"}, {"stop-opacity", t[kOpacity]}}));

  // Later siblings paint over earlier ones, so the order of these boxes matters: the label box is
  // rounded at all its corners, and whatever the value box overlaps of it is covered.
  addChild(maskGroup, element("rect", {{"x", "0"},
                                       {"y", "0"},
                                       {"width", t[kLabelBoxWidth]},
                                       {"height", t[kHeight]},
                                       {"rx", t[kRadius]},
                                       {"ry", t[kRadius]},
                                       {"style", labelStyle}}));
  addChild(maskGroup, element("rect", {{"x", t[kValueBoxX]},
                                       {"y", "0"},
                                       {"width", t[kValueBoxWidth]},
                                       {"height", t[kHeight]},
                                       {"rx", "0"},
                                       {"ry", "0"},
                                       {"style", valueStyle}}));
  // The value box has square corners; this cap in the same style brings the rounded ones. It is as
  // wide as the font size, so 11 wide for a font size of 11.
  addChild(maskGroup, element("rect", {{"x", t[kEndCapX]},
                                       {"y", "0"},
                                       {"width", t[kFontSize]},
                                       {"height", t[kHeight]},
                                       {"rx", t[kRadius]},
                                       {"ry", t[kRadius]},
                                       {"style", valueStyle}}));
  // For a width of 90 and a height of 20 this gives "M0 0h90v20H0z": right 90, down 20, back to x
  // 0, closed. That is the whole badge, so the gradient shades label and value alike.
  const std::string path = concat({"M0 0h", t[kWidth], "v", t[kHeight], "H0z"});
  addChild(maskGroup, element("path", {{"fill", "url(#gradient)"}, {"d", path}}));

  addChild(textGroup,
           textElement(t[kLabelTextX], t[kTextY], t[kLabelTextColor], shadowFilters, t[kLabelFilter]));
  addChild(textGroup,
           textElement(t[kValueTextX], t[kTextY], t[kValueTextColor], shadowFilters, t[kValueFilter]));
  // The indexes follow the order of the two additions above: 0 is the label's text element, 1 the
  // value's.
  addChild(childAt(textGroup, 0), svgtext::newText(t[kLabel]));
  addChild(childAt(textGroup, 1), svgtext::newText(t[kValue]));

  // The nodes are moved from here on, so everything that goes inside them must have been added
  // already. The texts follow the boxes so that they are painted over them.
  addChild(svg, std::move(gradient));
  if (defs) addChild(svg, std::move(defs));
  addChild(svg, std::move(maskGroup));
  addChild(svg, std::move(textGroup));
  // Added last, so the icon is painted on top of boxes and texts.
  if (icon) addChild(svg, iconElement(t));
  return svg;
}

}  // namespace emblemwright::internal
