// The palette: a few badge names with their fixed hex texts, hex colours,
// and the CSS names, which every SVG renderer knows; and which text colour
// reads best on a colour, by the WCAG 2 contrast ratio.
#include "emblemwright/palette.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "palette_internal.hpp"

namespace emblemwright {
namespace {

// Turns colour texts into what a document holds and picks the text colour for a background.
// resolveColor takes a user's text, tries badge names, hex digits and CSS names in that order, and
// returns the text to write. drawnRgb takes a text as a document holds it, knows only '#' hex and
// CSS names, and returns a number. readableTextOn joins the two: it resolves the background, and
// readableTextOnDrawn then compares contrasts through luminance and the kLinear table. The shared
// tables are constants, so the calls need no set-up or order.
struct NamedColor {
  std::string_view name;
  std::string_view hex;
};

// Searched before the CSS names, so a name in both tables takes its value from here: "green" gives
// #97ca00, not CSS's 0x008000. The names must be lower case, because they are compared with folded
// text.
constexpr NamedColor kBadgeColors[] = {
    {"brightgreen", "#4c1"},  {"green", "#97ca00"},     {"yellowgreen", "#a4a61d"},   {"yellow", "#dfb317"},
    {"orange", "#fe7d37"},    {"red", "#e05d44"},       {"blue", "#007ec6"},          {"grey", "#555"},
    {"gray", "#555"},         {"lightgrey", "#9f9f9f"}, {"lightgray", "#9f9f9f"},     {"success", "#4c1"},
    {"important", "#fe7d37"}, {"critical", "#e05d44"},  {"informational", "#007ec6"}, {"inactive", "#9f9f9f"},
};

// CSS Color Module Level 4 named colours with their sRGB values (0xRRGGBB),
// sorted by name for binary search.
struct CssColor {
  std::string_view name;
  std::uint32_t rgb;
};
constexpr std::array<CssColor, 148> kCssNames = {{
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
}};

constexpr bool isSorted() {
  for (std::size_t i = 1; i < kCssNames.size(); ++i) {
    if (!(kCssNames[i - 1].name < kCssNames[i].name)) return false;
  }
  return true;
}
// A misplaced name would make the binary search miss entries without any error, so it stops the
// build instead. The strict comparison also refuses duplicates, and an array size above the number
// of entries, which would leave empty names at the end.
static_assert(isSorted());

// Folds ASCII letters only and leaves other bytes alone, whatever the locale.
constexpr char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool isHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a name already in lower case. The search gives the first entry not below it, which need
// not be a match: "grean" lands on "green", so the equality test decides. The result points into
// the constant table, or is null.
const CssColor* cssColorNamed(std::string_view folded) noexcept {
  const auto* found = std::lower_bound(
      kCssNames.begin(), kCssNames.end(), folded,
      [](const CssColor& c, std::string_view name) { return c.name < name; });
  return found != kCssNames.end() && found->name == folded ? found : nullptr;
}

// Valid only for characters that passed isHexDigit. Setting bit 0x20 folds the case: 'C' becomes
// 'c', which gives 12.
constexpr std::uint32_t hexValue(char c) noexcept {
  return c <= '9' ? static_cast<std::uint32_t>(c - '0') : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
}

// a^(1/5) for 0 < a <= 1 by Newton's method, from above: each step is
// (4y + a / y^4) / 5, which falls toward the root and never below it.
constexpr double fifthRoot(double a) noexcept {
  double y = 1.0;
  for (int i = 0; i < 200; ++i) {
    const double next = (4.0 * y + a / (y * y * y * y)) / 5.0;
    // Once rounding stops the fall, y is as close as this method gets. For a = 1/32 the first step
    // gives 0.80625 and later ones approach 0.5; for a = 1 the first step gives 1 again and the
    // loop ends at once.
    if (next >= y) break;
    y = next;
  }
  return y;
}

// The sRGB transfer function undone, for every 8-bit channel value:
// c / 12.92 up to 0.04045, else ((c + 0.055) / 1.055)^2.4, where x^2.4 is
// x^2 times the fifth root of x^2. Made at compile time, since std::pow is
// not constexpr and a table filled at start-up would cost every run.
constexpr std::array<double, 256> kLinear = [] {
  std::array<double, 256> linear{};
  for (std::size_t i = 0; i < linear.size(); ++i) {
    const double c = static_cast<double>(i) / 255.0;
    const double x = (c + 0.055) / 1.055;
    // With 8-bit values the switch falls between 10 (c about 0.0392, divided) and 11 (about
    // 0.0431, raised to the power). fifthRoot therefore never gets 0, which it could not divide
    // by.
    linear[i] = c <= 0.04045 ? c / 12.92 : x * x * fifthRoot(x * x);
  }
  return linear;
}();
// Exact equality holds at the top because x is 1 there and fifthRoot(1) returns its starting
// value.
static_assert(kLinear[0] == 0.0 && kLinear[255] == 1.0);
static_assert(kLinear[0x33] > 0.03310 && kLinear[0x33] < 0.03311);  // #333's channel
static_assert(kLinear[0x80] > 0.21586 && kLinear[0x80] < 0.21587);

// The relative luminance of 0xRRGGBB.
constexpr double luminance(std::uint32_t rgb) noexcept {
  // The weights add up to 1, so a grey's luminance is its channel's linear value, up to rounding:
  // about 0.0331 for 0x333333.
  return 0.2126 * kLinear[(rgb >> 16) & 0xFF] + 0.7152 * kLinear[(rgb >> 8) & 0xFF] +
         0.0722 * kLinear[rgb & 0xFF];
}

constexpr std::string_view kLightText = "#fff";
constexpr std::string_view kDarkText = "#333";

}  // namespace

std::optional<std::uint32_t> internal::drawnRgb(std::string_view colour) noexcept {
  // Keeps the copy into the 24-byte `folded` below within bounds. No known colour is lost: the
  // longest CSS name, "lightgoldenrodyellow", has 20 characters.
  if (colour.size() > 24) return std::nullopt;
  if (!colour.empty() && colour.front() == '#') {
    const std::string_view digits = colour.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit)) return std::nullopt;
    // #rgb and #rgba double each digit; the alpha is left out.
    if (digits.size() == 3 || digits.size() == 4) {
      std::uint32_t rgb = 0;
      // Multiplying by 0x11 repeats the digit: "#4c1" gives 0x44, 0xcc and 0x11, so 0x44cc11.
      for (std::size_t i = 0; i < 3; ++i) rgb = (rgb << 8) | (hexValue(digits[i]) * 0x11);
      return rgb;
    }
    if (digits.size() == 6 || digits.size() == 8) {
      std::uint32_t rgb = 0;
      for (std::size_t i = 0; i < 6; ++i) rgb = (rgb << 4) | hexValue(digits[i]);
      return rgb;
    }
    // A lone '#' ends here too, since all_of accepts an empty range.
    return std::nullopt;
  }
  std::array<char, 24> folded{};
  std::transform(colour.begin(), colour.end(), folded.begin(), lower);
  const CssColor* css = cssColorNamed({folded.data(), colour.size()});
  if (css == nullptr) return std::nullopt;
  return css->rgb;
}

std::string_view internal::readableTextOnDrawn(std::string_view colour) noexcept {
  const std::optional<std::uint32_t> rgb = drawnRgb(colour);
  if (!rgb) return kLightText;
  // The two ratios share no denominator worth keeping: compare them
  // cross-multiplied. White's luminance is 1, #333's kLinear[0x33].
  const double background = luminance(*rgb) + 0.05;
  // 0x333333 is kDarkText as a number, so the two must change together. The sum is about 0.0831.
  const double dark = luminance(0x333333) + 0.05;
  // Light text has the ratio 1.05 / background and dark text background / dark, so light wins,
  // ties included, while background squared is at most about 0.0873. Grey 0x808080 gives 0.2659
  // squared, about 0.0707, and takes "#fff"; white gives 1.1025 and takes "#333". On a background
  // darker than #333 the second ratio is upside down, but light wins there either way.
  return (1.0 + 0.05) * dark >= background * background ? kLightText : kDarkText;
}

std::string_view readableTextOn(std::string_view background) {
  // Resolving first makes a badge name count with its badge colour: "green" is judged as #97ca00
  // and gets "#333", while readableTextOnDrawn("green") sees CSS's 0x008000 and gives "#fff". The
  // view returned refers to a constant, not to this local string.
  const std::optional<std::string> resolved = resolveColor(background);
  return resolved ? internal::readableTextOnDrawn(*resolved) : kLightText;
}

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
  // The '#' is optional in the input, so both "ABC" and "#ABC" give "#ABC". An alpha digit or pair
  // is kept here, unlike in drawnRgb.
  if ((n == 3 || n == 4 || n == 6 || n == 8) && std::all_of(digits.begin(), digits.end(), isHexDigit)) {
    // Digits keep the case they were given in; only the '#' is added.
    return "#" + std::string(text.front() == '#' ? text.substr(1) : text);
  }
  // A CSS name stays a name, in lower case: "DarkBlue" gives "darkblue".
  if (cssColorNamed(folded) != nullptr) return folded;
  return std::nullopt;
}

}  // namespace emblemwright
