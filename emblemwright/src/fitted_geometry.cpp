// The fitted layout's geometry. Each part is padding, text, padding, with
// the logo (margin, logo, gap) leading the first part drawn; the joined
// styles put the parts side by side in one outline, the bubble style a
// gutter apart. A chosen width larger than the parts need goes to the value
// part. Each text is anchored at the middle of the room left for it, so it
// stays centred in whatever font draws it.
//
// Everything is whole units or exact thousandths in int64, every step
// checked; the text widths are exact fractions of the font size until they
// are rounded up to whole units, so no floating point decides a position.
#include "fitted_geometry.hpp"

#include <algorithm>
#include <cstdint>

#include "checked.hpp"
#include "emblemwright/metrics/measure.hpp"

namespace emblemwright::internal {
namespace {

// a / b rounded toward +infinity; b > 0.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) noexcept { return -floorDiv(-a, b); }

// The ink of a text: its advance at `fontSize` and the letter spacing between
// its characters, rounded up to whole units. The last character's spacing
// is not ink, so it is left out.
std::int64_t textWidth(const FittedText& text, std::int64_t fontSize, std::int64_t spacingMilli) {
  if (text.empty()) return 0;
  if (spacingMilli == 0) return ceilDiv(checkedMul(text.advance, fontSize), metrics::kUnitsPerEm);
  const std::int64_t spaced = checkedMul(
      checkedMul(std::max<std::int64_t>(text.characters - 1, 0), spacingMilli), metrics::kUnitsPerEm);
  const std::int64_t drawn = checkedMul(checkedMul(text.advance, fontSize), kMilli);
  return ceilDiv(checkedAdd(drawn, spaced), metrics::kUnitsPerEm * kMilli);
}

// A part's width and the room its text is centred in, from its left edge.
struct PartRoom {
  std::int64_t width;
  std::int64_t textStart;
  std::int64_t padding;  // after the text
};

}  // namespace

std::int64_t fittedFontSize(const BadgeRecord& badge) noexcept {
  return badge.font_size_set ? badge.font_size : kFittedFontSize;
}

std::int64_t fittedPadding(std::int64_t fontSize) {
  return scaled(kFittedPadding, fontSize, kFittedFontSize);
}

FittedGeometry fittedGeometry(const FittedBadge& badge, bool chosenWidth) {
  const BadgeRecord& record = badge.record;
  const FittedStyle& style = badge.style;
  const std::int64_t chosen = fittedFontSize(record);
  const auto scale = [chosen](std::int64_t length) {
    return chosen == kFittedFontSize ? length : scaled(length, chosen, kFittedFontSize);
  };
  const bool bubble = style.shape == Shape::bubble;

  FittedGeometry g{};
  const FittedMetrics m = fittedMetrics(style, record.height, chosen);
  g.fontSize = m.fontSize;
  g.height = m.height;
  g.letterSpacing = m.letterSpacing;
  g.textY = m.textY;

  const bool logo = badge.logo.has_value();
  if (logo) {
    g.logoHeight = scaled(kLogoHeight, record.height, 20);
    const FittedLogo& l = *badge.logo;
    if (record.image_width) {
      g.logoWidth = *record.image_width;
    } else if (l.naturalWidth > 0 && l.naturalHeight > 0) {
      g.logoWidth = std::min(scaled(g.logoHeight, l.naturalWidth, l.naturalHeight),
                             checkedMul(g.logoHeight, kLogoMaxAspect));
    } else {
      g.logoWidth = g.logoHeight;
    }
  }

  g.label.drawn = !badge.label.empty() || (logo && bubble);
  g.value.drawn = !badge.value.empty() || !g.label.drawn;
  FittedPart* const holder = g.label.drawn ? &g.label : &g.value;

  const auto roomOf = [&](const FittedPart& part, const FittedText& text, std::int64_t padding) {
    const std::int64_t ink = textWidth(text, g.fontSize, g.letterSpacing);
    const std::int64_t pad = scale(padding);
    if (logo && &part == holder) {
      const std::int64_t margin = scale(style.logoMargin);
      const std::int64_t lead = checkedAdd(margin, g.logoWidth);
      if (text.empty()) return PartRoom{checkedAdd(lead, margin), lead, margin};
      const std::int64_t start = checkedAdd(lead, scale(style.logoGap));
      return PartRoom{checkedAdd(checkedAdd(start, ink), pad), start, pad};
    }
    return PartRoom{checkedAdd(checkedAdd(pad, ink), pad), pad, pad};
  };
  const PartRoom labelRoom = roomOf(g.label, badge.label, style.labelPadding);
  const PartRoom valueRoom = roomOf(g.value, badge.value, style.valuePadding);

  std::int64_t end = 0;
  if (g.label.drawn) {
    g.label.width = labelRoom.width;
    end = g.label.width;
  }
  if (g.value.drawn) {
    g.value.x = g.label.drawn ? checkedAdd(end, bubble ? scale(style.gutter) : 0) : 0;
    g.value.width = valueRoom.width;
    end = checkedAdd(g.value.x, g.value.width);
  }
  // The bubble shape's boxes are drawn half a unit in, with a stroke.
  g.width = bubble ? checkedAdd(end, 1) : end;
  if (chosenWidth && record.width_set && record.width > g.width) {
    FittedPart& grown = g.value.drawn ? g.value : g.label;
    grown.width = checkedAdd(grown.width, checkedSub(record.width, g.width));
    g.width = record.width;
  }

  // Browsers centre a spaced text with the spacing after its last character
  // included, so its ink sits half a spacing left of the anchor: the anchor
  // moves right by as much.
  const std::int64_t inset = bubble ? kMilli / 2 : 0;
  const auto place = [&](FittedPart& part, const PartRoom& room) {
    part.boxX = checkedAdd(checkedMul(part.x, kMilli), inset);
    part.linkWidth = bubble ? checkedAdd(part.width, 1) : part.width;
    const std::int64_t textEnd = checkedSub(part.width, room.padding);
    part.textX = checkedAdd(
        checkedAdd(part.boxX, checkedMul(checkedAdd(room.textStart, textEnd), kMilli / 2)),
        g.letterSpacing / 2);
  };
  if (g.label.drawn) place(g.label, labelRoom);
  if (g.value.drawn) place(g.value, valueRoom);
  if (logo) {
    g.logoX = checkedAdd(checkedMul(checkedAdd(holder->x, scale(style.logoMargin)), kMilli), inset);
    g.logoY = checkedMul(checkedSub(g.height, g.logoHeight), kMilli / 2);
  }
  g.boxHeight = m.boxHeight;
  g.embossY = m.embossY;
  g.notchY = m.notchY;
  g.pointerY = m.pointerY;
  return g;
}

std::int64_t fittedNaturalWidth(const BadgeRecord& badge) {
  return readFitted(badge, [](const FittedBadge& fitted) { return fittedGeometry(fitted, false).width; });
}

}  // namespace emblemwright::internal
