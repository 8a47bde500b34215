// The words people use for a badge's style and for the way it is drawn,
// beside the palette: every front end reads these, so the same words give
// the same bytes from the command line, a batch line or a URL.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "emblemwright/revision.hpp"

namespace emblemwright {

// The styles the fitted layout draws. The revisions read only whether the
// record's style text contains "square" or "plastic".
enum class Style : unsigned char { flat, flatSquare, plastic, forTheBadge, social };

struct StyleName {
  std::string_view name;
  Style style;
};

// Every style by the name written in a record, a command line or a URL;
// the first is the default.
inline constexpr std::array<StyleName, 5> kStyleNames = {{
    {"flat", Style::flat},
    {"flat-square", Style::flatSquare},
    {"plastic", Style::plastic},
    {"for-the-badge", Style::forTheBadge},
    {"social", Style::social},
}};

// The style `name` stands for (exactly, in lower case), or nothing.
constexpr std::optional<Style> styleNamed(std::string_view name) noexcept {
  for (const StyleName& s : kStyleNames) {
    if (s.name == name) return s.style;
  }
  return std::nullopt;
}

constexpr std::string_view styleName(Style style) noexcept {
  for (const StyleName& s : kStyleNames) {
    if (s.style == style) return s.name;
  }
  return kStyleNames[0].name;
}

struct LayoutName {
  std::string_view name;
  Revision revision;
};

// The ways of drawing by name; the first is the default of the programs
// for people (badge_cli and the samples are fixed to their revision).
inline constexpr std::array<LayoutName, 4> kLayoutNames = {{
    {"fitted", Revision::fitted},
    {"r1", Revision::v1},
    {"r2", Revision::v2},
    {"r3", Revision::v3},
}};

constexpr std::optional<Revision> layoutNamed(std::string_view name) noexcept {
  for (const LayoutName& l : kLayoutNames) {
    if (l.name == name) return l.revision;
  }
  return std::nullopt;
}

static_assert(styleNamed("for-the-badge") == Style::forTheBadge);
static_assert(!styleNamed("Flat"));
static_assert(layoutNamed("r2") == Revision::v2);

}  // namespace emblemwright
