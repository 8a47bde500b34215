// The palette: a few badge names with their fixed hex texts, hex colours,
// and the CSS names, which every SVG renderer knows.
#include "emblemwright/palette.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace emblemwright {
namespace {

struct NamedColor {
  std::string_view name;
  std::string_view hex;
};

constexpr NamedColor kBadgeColors[] = {
    {"brightgreen", "#4c1"},  {"green", "#97ca00"},     {"yellowgreen", "#a4a61d"},   {"yellow", "#dfb317"},
    {"orange", "#fe7d37"},    {"red", "#e05d44"},       {"blue", "#007ec6"},          {"grey", "#555"},
    {"gray", "#555"},         {"lightgrey", "#9f9f9f"}, {"lightgray", "#9f9f9f"},     {"success", "#4c1"},
    {"important", "#fe7d37"}, {"critical", "#e05d44"},  {"informational", "#007ec6"}, {"inactive", "#9f9f9f"},
};

// CSS Color Module Level 4 named colours, sorted for binary search.
constexpr std::array<std::string_view, 148> kCssNames = {
    "aliceblue",
    "antiquewhite",
    "aqua",
    "aquamarine",
    "azure",
    "beige",
    "bisque",
    "black",
    "blanchedalmond",
    "blue",
    "blueviolet",
    "brown",
    "burlywood",
    "cadetblue",
    "chartreuse",
    "chocolate",
    "coral",
    "cornflowerblue",
    "cornsilk",
    "crimson",
    "cyan",
    "darkblue",
    "darkcyan",
    "darkgoldenrod",
    "darkgray",
    "darkgreen",
    "darkgrey",
    "darkkhaki",
    "darkmagenta",
    "darkolivegreen",
    "darkorange",
    "darkorchid",
    "darkred",
    "darksalmon",
    "darkseagreen",
    "darkslateblue",
    "darkslategray",
    "darkslategrey",
    "darkturquoise",
    "darkviolet",
    "deeppink",
    "deepskyblue",
    "dimgray",
    "dimgrey",
    "dodgerblue",
    "firebrick",
    "floralwhite",
    "forestgreen",
    "fuchsia",
    "gainsboro",
    "ghostwhite",
    "gold",
    "goldenrod",
    "gray",
    "green",
    "greenyellow",
    "grey",
    "honeydew",
    "hotpink",
    "indianred",
    "indigo",
    "ivory",
    "khaki",
    "lavender",
    "lavenderblush",
    "lawngreen",
    "lemonchiffon",
    "lightblue",
    "lightcoral",
    "lightcyan",
    "lightgoldenrodyellow",
    "lightgray",
    "lightgreen",
    "lightgrey",
    "lightpink",
    "lightsalmon",
    "lightseagreen",
    "lightskyblue",
    "lightslategray",
    "lightslategrey",
    "lightsteelblue",
    "lightyellow",
    "lime",
    "limegreen",
    "linen",
    "magenta",
    "maroon",
    "mediumaquamarine",
    "mediumblue",
    "mediumorchid",
    "mediumpurple",
    "mediumseagreen",
    "mediumslateblue",
    "mediumspringgreen",
    "mediumturquoise",
    "mediumvioletred",
    "midnightblue",
    "mintcream",
    "mistyrose",
    "moccasin",
    "navajowhite",
    "navy",
    "oldlace",
    "olive",
    "olivedrab",
    "orange",
    "orangered",
    "orchid",
    "palegoldenrod",
    "palegreen",
    "paleturquoise",
    "palevioletred",
    "papayawhip",
    "peachpuff",
    "peru",
    "pink",
    "plum",
    "powderblue",
    "purple",
    "rebeccapurple",
    "red",
    "rosybrown",
    "royalblue",
    "saddlebrown",
    "salmon",
    "sandybrown",
    "seagreen",
    "seashell",
    "sienna",
    "silver",
    "skyblue",
    "slateblue",
    "slategray",
    "slategrey",
    "snow",
    "springgreen",
    "steelblue",
    "tan",
    "teal",
    "thistle",
    "tomato",
    "turquoise",
    "violet",
    "wheat",
    "white",
    "whitesmoke",
    "yellow",
    "yellowgreen",
};

constexpr bool isSorted() {
  for (std::size_t i = 1; i < kCssNames.size(); ++i) {
    if (!(kCssNames[i - 1] < kCssNames[i])) return false;
  }
  return true;
}
static_assert(isSorted());

constexpr char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool isHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<std::string> resolveColor(std::string_view text) {
  // Longer than any name or hex colour: no need to copy it to look.
  if (text.empty() || text.size() > 24) return std::nullopt;
  std::string folded(text.size(), '\0');
  std::transform(text.begin(), text.end(), folded.begin(), lower);

  for (const NamedColor& color : kBadgeColors) {
    if (folded == color.name) return std::string(color.hex);
  }
  const std::string_view digits = folded.front() == '#' ? std::string_view(folded).substr(1) : folded;
  const std::size_t n = digits.size();
  if ((n == 3 || n == 4 || n == 6 || n == 8) && std::all_of(digits.begin(), digits.end(), isHexDigit)) {
    // Digits keep the case they were given in; only the '#' is added.
    return "#" + std::string(text.front() == '#' ? text.substr(1) : text);
  }
  if (std::binary_search(kCssNames.begin(), kCssNames.end(), std::string_view(folded))) return folded;
  return std::nullopt;
}

}  // namespace emblemwright
