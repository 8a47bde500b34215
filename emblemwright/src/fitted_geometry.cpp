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
#include <array>
#include <cstdint>

#include "checked.hpp"
#include "emblemwright/metrics/measure.hpp"

namespace emblemwright::internal {
namespace {

// The geometry's arithmetic: every step checked, or, where the inputs are
// known to be small and not negative (plainEnough), the bare operators,
// since no step can then leave the int64 range.
struct CheckedSteps {
  static constexpr std::int64_t add(std::int64_t a, std::int64_t b) { return checkedAdd(a, b); }
  static constexpr std::int64_t sub(std::int64_t a, std::int64_t b) { return checkedSub(a, b); }
  static constexpr std::int64_t mul(std::int64_t a, std::int64_t b) { return checkedMul(a, b); }
  // a / b rounded toward +infinity; b > 0.
  static constexpr std::int64_t ceilDiv(std::int64_t a, std::int64_t b) noexcept { return -floorDiv(-a, b); }
};
struct PlainSteps {
  static constexpr std::int64_t add(std::int64_t a, std::int64_t b) noexcept { return a + b; }
  static constexpr std::int64_t sub(std::int64_t a, std::int64_t b) noexcept { return a - b; }
  static constexpr std::int64_t mul(std::int64_t a, std::int64_t b) noexcept { return a * b; }
  // @pre a >= 0, b > 0
  static constexpr std::int64_t ceilDiv(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a + b - 1) / static_cast<std::uint64_t>(b));
  }
};

// The ink of a text: its advance at `fontSize` and the letter spacing between
// its characters, rounded up to whole units. The last character's spacing
// is not ink, so it is left out.
template <class A>
std::int64_t textWidth(const FittedText& text, std::int64_t fontSize, std::int64_t spacingMilli) {
  if (text.empty()) return 0;
  if (spacingMilli == 0) return A::ceilDiv(A::mul(text.advance, fontSize), metrics::kUnitsPerEm);
  const std::int64_t spaced = A::mul(A::mul(std::max<std::int64_t>(text.characters - 1, 0), spacingMilli),
                                     metrics::kUnitsPerEm);
  const std::int64_t drawn = A::mul(A::mul(text.advance, fontSize), kMilli);
  return A::ceilDiv(A::add(drawn, spaced), metrics::kUnitsPerEm * kMilli);
}

// Whether the plain steps suffice for `badge` at the metrics `m`: no logo,
// texts under 2^32 font units and characters, a font size under 2^12 and a
// height under 2^32, a chosen width under 2^40, none negative. The largest
// product is then a spaced text's, under 2^62.
bool plainEnough(const FittedBadge& badge, const FittedMetrics& m, bool chosenWidth) noexcept {
  const auto below = [](std::int64_t value, int bits) {
    return static_cast<std::uint64_t>(value) < (std::uint64_t{1} << bits);
  };
  const BadgeRecord& r = badge.record;
  return !badge.logo && below(badge.label.advance | badge.value.advance, 32) &&
         below(badge.label.characters | badge.value.characters, 32) && below(m.fontSize, 12) &&
         below(m.height, 32) && (!chosenWidth || !r.width_set || below(r.width, 40));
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

namespace {

template <class A>
FittedGeometry geometryWith(const FittedBadge& badge, const FittedMetrics& m, bool chosenWidth) {
  const BadgeRecord& record = badge.record;
  const FittedStyle& style = badge.style;
  const std::int64_t chosen = fittedFontSize(record);
  const auto scale = [chosen](std::int64_t length) {
    return chosen == kFittedFontSize ? length : scaled(length, chosen, kFittedFontSize);
  };
  const bool bubble = style.shape == Shape::bubble;

  // Each field is set below, the logo's when there is one; clearing the
  // whole first would cost a store for each.
  FittedGeometry g;
  g.logoX = g.logoY = g.logoWidth = g.logoHeight = 0;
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
                             A::mul(g.logoHeight, kLogoMaxAspect));
    } else {
      g.logoWidth = g.logoHeight;
    }
  }

  g.label.drawn = !badge.label.empty() || (logo && bubble);
  g.value.drawn = !badge.value.empty() || !g.label.drawn;
  FittedPart* const holder = g.label.drawn ? &g.label : &g.value;

  const auto roomOf = [&](const FittedPart& part, const FittedText& text, std::int64_t padding) {
    const std::int64_t ink = textWidth<A>(text, g.fontSize, g.letterSpacing);
    const std::int64_t pad = scale(padding);
    if (logo && &part == holder) {
      const std::int64_t margin = scale(style.logoMargin);
      const std::int64_t lead = A::add(margin, g.logoWidth);
      if (text.empty()) return PartRoom{A::add(lead, margin), lead, margin};
      const std::int64_t start = A::add(lead, scale(style.logoGap));
      return PartRoom{A::add(A::add(start, ink), pad), start, pad};
    }
    return PartRoom{A::add(A::add(pad, ink), pad), pad, pad};
  };
  const PartRoom labelRoom = roomOf(g.label, badge.label, style.labelPadding);
  const PartRoom valueRoom = roomOf(g.value, badge.value, style.valuePadding);

  std::int64_t end = 0;
  if (g.label.drawn) {
    g.label.width = labelRoom.width;
    end = g.label.width;
  }
  if (g.value.drawn) {
    g.value.x = g.label.drawn ? A::add(end, bubble ? scale(style.gutter) : 0) : 0;
    g.value.width = valueRoom.width;
    end = A::add(g.value.x, g.value.width);
  }
  // The bubble shape's boxes are drawn half a unit in, with a stroke.
  g.width = bubble ? A::add(end, 1) : end;
  if (chosenWidth && record.width_set && record.width > g.width) {
    FittedPart& grown = g.value.drawn ? g.value : g.label;
    grown.width = A::add(grown.width, A::sub(record.width, g.width));
    g.width = record.width;
  }

  // Browsers centre a spaced text with the spacing after its last character
  // included, so its ink sits half a spacing left of the anchor: the anchor
  // moves right by as much.
  const std::int64_t inset = bubble ? kMilli / 2 : 0;
  const auto place = [&](FittedPart& part, const PartRoom& room) {
    part.boxX = A::add(A::mul(part.x, kMilli), inset);
    part.linkWidth = bubble ? A::add(part.width, 1) : part.width;
    const std::int64_t textEnd = A::sub(part.width, room.padding);
    part.textX = A::add(A::add(part.boxX, A::mul(A::add(room.textStart, textEnd), kMilli / 2)),
                        g.letterSpacing / 2);
  };
  if (g.label.drawn) place(g.label, labelRoom);
  if (g.value.drawn) place(g.value, valueRoom);
  if (logo) {
    g.logoX = A::add(A::mul(A::add(holder->x, scale(style.logoMargin)), kMilli), inset);
    g.logoY = A::mul(A::sub(g.height, g.logoHeight), kMilli / 2);
  }
  g.boxHeight = m.boxHeight;
  g.embossY = m.embossY;
  g.notchY = m.notchY;
  g.pointerY = m.pointerY;
  return g;
}

}  // namespace

namespace {

// Each style's metrics at the height and font size nearly every badge has.
constexpr std::array<FittedMetrics, kFittedStyles.size()> kUsualMetrics = [] {
  std::array<FittedMetrics, kFittedStyles.size()> metrics{};
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    metrics[i] = fittedMetrics(kFittedStyles[i], kUsualHeight, kFittedFontSize);
  }
  return metrics;
}();

}  // namespace

FittedGeometry fittedGeometry(const FittedBadge& badge, bool chosenWidth) {
  const std::int64_t height = badge.record.height, fontSize = fittedFontSize(badge.record);
  const FittedMetrics m = height == kUsualHeight && fontSize == kFittedFontSize
                              ? kUsualMetrics[static_cast<std::size_t>(badge.style.style)]
                              : fittedMetrics(badge.style, height, fontSize);
  return plainEnough(badge, m, chosenWidth) ? geometryWith<PlainSteps>(badge, m, chosenWidth)
                                            : geometryWith<CheckedSteps>(badge, m, chosenWidth);
}

std::int64_t fittedNaturalWidth(const BadgeRecord& badge) {
  return readFitted(badge, [](const FittedBadge& fitted) { return fittedGeometry(fitted, false).width; });
}

}  // namespace emblemwright::internal
