// Requests to options. Defaults follow what people expect of a badge today
// (grey label, blue value, white text, flat), not badge_cli's, which stays
// as it is for its own users.
#include "request.hpp"

#include <charconv>
#include <cstdint>

#include "emblemwright/palette.hpp"
#include "emblemwright/styles.hpp"

namespace emblem {
namespace {

constexpr std::string_view kStyles = "flat, flat-square or plastic";

std::string colourOf(std::string_view field, const std::optional<std::string>& given,
                     std::string_view fallback) {
  if (!given) return std::string(fallback);
  if (auto colour = emblemwright::resolveColor(*given)) return *colour;
  throw UsageError(std::string(field), "invalid " + std::string(field) + " '" + *given + "': expected " +
                                           std::string(emblemwright::kColorHelp));
}

std::int64_t numberOf(std::string_view field, const std::string& text, std::int64_t least,
                      std::int64_t most) {
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  if (text.empty() || ec != std::errc() || ptr != end || n < least || n > most) {
    throw UsageError(std::string(field), "invalid " + std::string(field) + " '" + text +
                                             "': expected a whole number from " + std::to_string(least) +
                                             " to " + std::to_string(most));
  }
  return n;
}

}  // namespace

ResolvedBadge resolve(const BadgeRequest& request) {
  ResolvedBadge out;
  emblemwright::BadgeOptions& o = out.options;
  o.label = request.label;
  o.value = request.value;
  o.value_color = colourOf("color", request.color, "#007ec6");
  o.label_color = colourOf("label_color", request.label_color, "#555");
  o.value_text_color = colourOf("text_color", request.text_color, "#fff");
  o.label_text_color = colourOf("label_text_color", request.label_text_color, "#fff");

  const std::string style = request.style.value_or("flat");
  if (style != "flat" && style != "flat-square" && style != "plastic") {
    throw UsageError("style", "invalid style '" + style + "': expected " + std::string(kStyles));
  }
  o.style = style;

  if (request.icon) {
    if (request.icon->empty()) throw UsageError("icon", "invalid icon '': expected a file name");
    o.image_path = *request.icon;
  }
  if (request.font) o.font = *request.font;
  if (request.font_size) o.font_size = numberOf("font_size", *request.font_size, 1, 100);
  if (request.width) o.width = numberOf("width", *request.width, 0, 10000);
  if (request.layout) {
    const auto layout = emblemwright::layoutNamed(*request.layout);
    if (!layout)
      throw UsageError("layout", "invalid layout '" + *request.layout + "': expected fitted, r1, r2 or r3");
    out.layout = *layout;
  }
  if (request.shadow) {
    o.label_shadow = o.value_shadow = true;
    o.dx = o.dy = 1;
  }
  return out;
}

}  // namespace emblem
