// toSvg: the element tree of a badge and its text. The set of elements never
// depends on the style or the shadow flags; those only change attribute
// values. What differs between revisions is asked of traitsOf().
#include <string>

#include "emblemwright/render.hpp"
#include "geometry.hpp"
#include "icon.hpp"
#include "svgtext/convert.hpp"
#include "svgtext/element.hpp"
#include "svgtext/serialise.hpp"
#include "svgtext/string_table.hpp"

namespace emblemwright {
namespace {

using svgtext::addChild;
using svgtext::childAt;
using svgtext::intToStr;
using svgtext::newXmlTree;
using svgtext::toXmlAttributes;
using svgtext::XmlNode;

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kShadowReference = "url(#drop_shadow)";

XmlNode element(std::string_view tag, std::initializer_list<svgtext::Attr> attributes) {
  return newXmlTree(tag, {}, toXmlAttributes(attributes));
}

// The drop-shadow filter the texts may refer to; present whether or not a
// text uses it.
XmlNode shadowDefinitions(const BadgeRecord& badge) {
  XmlNode defs = newXmlTree("defs", {}, svgtext::newStringTable(svgtext::TableMode::modeCaseSensitive));
  addChild(defs, element("filter", {{"id", "drop_shadow"}, {"x", "0"}, {"y", "0"},
                                    {"width", "200%"}, {"height", "200%"}}));
  const XmlNode& filter = childAt(defs, 0);
  addChild(filter, element("feOffset", {{"result", "offOut"}, {"in", "SourceAlpha"},
                                        {"dx", intToStr(badge.dx)}, {"dy", intToStr(badge.dy)}}));
  addChild(filter, element("feGaussianBlur",
                           {{"result", "blurOut"}, {"in", "offOut"}, {"stdDeviation", "1"}}));
  addChild(filter, element("feBlend", {{"in", "SourceGraphic"}, {"in2", "blurOut"}, {"mode", "normal"}}));
  return defs;
}

XmlNode textElement(std::int64_t x, const std::string& y, std::string_view fill, bool shadowFilters,
                    bool shadow) {
  if (!shadowFilters) return element("text", {{"x", intToStr(x)}, {"y", y}, {"fill", fill}});
  return element("text", {{"x", intToStr(x)}, {"y", y}, {"fill", fill},
                          {"filter", shadow ? kShadowReference : std::string_view()}});
}

std::string boxStyle(std::string_view color) {
  std::string style = "fill:";
  style += color;
  return style;
}

}  // namespace

std::string toSvg(const Badge& badge, Revision revision) {
  const BadgeRecord& b = *badge;
  const RevisionTraits traits = traitsOf(revision);
  const internal::Geometry g = internal::computeGeometry(b, revision);

  const std::string W = intToStr(b.width);
  const std::string H = intToStr(b.height);
  const std::string F = intToStr(b.font_size);
  const std::string y = svgtext::floatToStr(g.textY);
  const std::string valueStyle = boxStyle(b.value_color);

  XmlNode defs = traits.shadowFilters ? shadowDefinitions(b) : nullptr;
  XmlNode svg = element("svg", {{"xmlns", kSvgNamespace}, {"xmlns:xlink", kXlinkNamespace},
                                {"width", W}, {"height", H}});
  XmlNode maskGroup = element("g", {{"mask", "url(#gradient)"}});
  XmlNode textGroup = element("g", {{"font-family", b.font}, {"font-size", F}, {"fill", b.label_color}});

  XmlNode gradient = element("linearGradient", {{"id", "gradient"}, {"x2", "0"}, {"y2", "100%"}});
  addChild(gradient, element("stop", {{"offset", "0"}, {"stop-color", "#bbb"}, {"stop-opacity", g.opacity}}));
  addChild(gradient, element("stop", {{"offset", "1"}, {"stop-opacity", g.opacity}}));

  addChild(maskGroup, element("rect", {{"x", "0"}, {"y", "0"}, {"width", intToStr(g.labelBoxWidth)},
                                       {"height", H}, {"rx", g.radiusText}, {"ry", g.radiusText},
                                       {"style", boxStyle(b.label_color)}}));
  addChild(maskGroup, element("rect", {{"x", intToStr(g.valueBoxX)}, {"y", "0"},
                                       {"width", intToStr(g.valueBoxWidth)}, {"height", H},
                                       {"rx", "0"}, {"ry", "0"}, {"style", valueStyle}}));
  addChild(maskGroup, element("rect", {{"x", intToStr(g.endCapX)}, {"y", "0"}, {"width", F},
                                       {"height", H}, {"rx", g.radiusText}, {"ry", g.radiusText},
                                       {"style", valueStyle}}));
  std::string path = "M0 0h" + W + "v" + H + "H0z";
  addChild(maskGroup, element("path", {{"fill", "url(#gradient)"}, {"d", path}}));

  addChild(textGroup, textElement(g.labelTextX, y, b.label_text_color, traits.shadowFilters,
                                  b.label_shadow));
  addChild(textGroup, textElement(g.valueTextX, y, b.value_text_color, traits.shadowFilters,
                                  b.value_shadow));
  addChild(childAt(textGroup, 0), svgtext::newText(b.label));
  addChild(childAt(textGroup, 1), svgtext::newText(b.value));

  addChild(svg, std::move(gradient));
  if (defs) addChild(svg, std::move(defs));
  addChild(svg, std::move(maskGroup));
  addChild(svg, std::move(textGroup));
  if (!b.image_path.empty()) internal::appendIcon(svg, b, g);
  return svgtext::toText(svg);
}

}  // namespace emblemwright
