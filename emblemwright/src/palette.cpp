// The palette: a few badge names with their fixed hex texts, hex colours,
// and the CSS names, which every SVG renderer knows.
#include "emblemwright/palette.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <vector>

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

// Colour functions as people write them: rgb(255, 0, 0), rgb(100% 0% 0%),
// rgba(0,0,0,0.5), rgb(0 0 0 / 50%), hsl(120, 100%, 50%), hsl(120deg 100%
// 50% / .3), hsla(...). rgb and rgba take the same arguments, as hsl and
// hsla do; components out of range are clamped, as CSS does. The result is
// the hex form every renderer and the contrast rule read alike: #rrggbb,
// or #rrggbbaa when the colour is not opaque.
struct Number {
  double value;
  std::string_view unit;  // "", "%", "deg", "turn", "rad", "grad"
};

std::optional<Number> numberAt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Number n{};
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), n.value);
  if (ec != std::errc() || !std::isfinite(n.value)) return std::nullopt;
  n.unit = text.substr(static_cast<std::size_t>(end - text.data()));
  for (const std::string_view unit : {"", "%", "deg", "turn", "rad", "grad"}) {
    if (n.unit == unit) return n;
  }
  return std::nullopt;
}

// `text` cut at `separator` into trimmed pieces; blanks as the separator
// also take runs of blanks as one.
std::vector<std::string_view> piecesOf(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(separator, at);
    std::string_view piece = text.substr(at,
                                         end == std::string_view::npos ? std::string_view::npos : end - at);
    const std::size_t first = piece.find_first_not_of(' ');
    piece = first == std::string_view::npos ? std::string_view()
                                            : piece.substr(first, piece.find_last_not_of(' ') + 1 - first);
    if (separator != ' ' || !piece.empty()) pieces.push_back(piece);
    if (end == std::string_view::npos) return pieces;
    at = end + 1;
  }
}

// The arguments between the parentheses: three or four split at commas,
// or three split at blanks with a fourth after a '/'.
std::optional<std::vector<Number>> argumentsOf(std::string_view inside) {
  std::vector<std::string_view> parts;
  if (inside.find(',') != std::string_view::npos) {
    parts = piecesOf(inside, ',');
  } else {
    const std::vector<std::string_view> halves = piecesOf(inside, '/');
    if (halves.size() > 2) return std::nullopt;
    parts = piecesOf(halves[0], ' ');
    if (parts.size() != 3) return std::nullopt;
    if (halves.size() == 2) parts.push_back(halves[1]);
  }
  if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
  std::vector<Number> numbers;
  for (const std::string_view part : parts) {
    const auto n = numberAt(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  return numbers;
}

double clamped(double v, double least, double most) noexcept { return std::min(std::max(v, least), most); }

// A channel of rgb(): 0-255, or a percentage of it.
std::optional<double> channel(const Number& n) {
  if (n.unit == "%") return clamped(n.value, 0, 100) * 255 / 100;
  if (n.unit.empty()) return clamped(n.value, 0, 255);
  return std::nullopt;
}

// Opacity: 0-1, or a percentage.
std::optional<double> opacity(const Number& n) {
  if (n.unit == "%") return clamped(n.value, 0, 100) / 100;
  if (n.unit.empty()) return clamped(n.value, 0, 1);
  return std::nullopt;
}

std::optional<double> degrees(const Number& n) {
  constexpr double kPi = 3.14159265358979323846;
  if (n.unit.empty() || n.unit == "deg") return n.value;
  if (n.unit == "turn") return n.value * 360;
  if (n.unit == "grad") return n.value * 0.9;
  if (n.unit == "rad") return n.value * 180 / kPi;
  return std::nullopt;
}

// Saturation and lightness: percentages (the % may be left out).
std::optional<double> fraction(const Number& n) {
  if (n.unit == "%" || n.unit.empty()) return clamped(n.value, 0, 100) / 100;
  return std::nullopt;
}

std::string hexOf(double r, double g, double b, double alpha) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  const auto put = [&out](double v) {
    const auto byte = static_cast<unsigned>(std::lround(clamped(v, 0, 255)));
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
  };
  put(r);
  put(g);
  put(b);
  if (std::lround(alpha * 255) < 255) put(alpha * 255);
  return out;
}

std::optional<std::string> colourFunction(std::string_view folded) {
  const std::size_t open = folded.find('(');
  if (open == std::string_view::npos || folded.back() != ')') return std::nullopt;
  const std::string_view name = folded.substr(0, open);
  const bool rgb = name == "rgb" || name == "rgba";
  if (!rgb && name != "hsl" && name != "hsla") return std::nullopt;
  const auto args = argumentsOf(folded.substr(open + 1, folded.size() - open - 2));
  if (!args) return std::nullopt;
  const auto& a = *args;
  const std::optional<double> alpha = a.size() == 4 ? opacity(a[3]) : std::optional<double>(1.0);
  if (!alpha) return std::nullopt;
  if (rgb) {
    const auto r = channel(a[0]), g = channel(a[1]), b = channel(a[2]);
    if (!r || !g || !b) return std::nullopt;
    return hexOf(*r, *g, *b, *alpha);
  }
  const auto hue = degrees(a[0]);
  const auto s = fraction(a[1]), l = fraction(a[2]);
  if (!hue || !s || !l) return std::nullopt;
  // The CSS conversion: each channel from the hue's position on the wheel.
  const double h = std::fmod(std::fmod(*hue, 360) + 360, 360);
  const auto f = [&](double n) {
    const double k = std::fmod(n + h / 30, 12);
    const double spread = *s * std::min(*l, 1 - *l);
    return 255 * (*l - spread * std::max(-1.0, std::min({k - 3, 9 - k, 1.0})));
  };
  return hexOf(f(0), f(8), f(4), *alpha);
}

}  // namespace

std::optional<std::string> resolveColor(std::string_view text) {
  // Longer than any name, hex colour or colour function: no need to copy it
  // to look.
  if (text.empty() || text.size() > 64) return std::nullopt;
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
  return colourFunction(folded);
}

}  // namespace emblemwright
