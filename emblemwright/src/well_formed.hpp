// The fitted layout's promise that every document is well-formed XML 1.0,
// whatever bytes the record holds: what XML cannot carry is written as
// U+FFFD. The revisions do not use it; they pass bytes through.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "emblemwright/badge.hpp"

namespace emblemwright::internal {

// The record's texts that reach the document in every layout; the style
// and the icon path do not (the fitted layout checks its title and links
// itself).
inline constexpr std::array<std::string BadgeRecord::*, 8> kDocumentTexts = {
    &BadgeRecord::label,
    &BadgeRecord::value,
    &BadgeRecord::label_text_color,
    &BadgeRecord::value_text_color,
    &BadgeRecord::label_color,
    &BadgeRecord::value_color,
    &BadgeRecord::font,
    &BadgeRecord::image_color,
};

// Whether `text` is UTF-8 of XML 1.0 characters only: no invalid sequence,
// no C0 control but tab, line feed and carriage return, no U+FFFE or U+FFFF.
bool isWellFormedText(std::string_view text) noexcept;

// `text` with each invalid sequence and each character XML 1.0 forbids
// replaced by U+FFFD.
std::string wellFormedText(std::string_view text);

// Whether every text of `badge` that reaches the document is well-formed.
bool hasWellFormedTexts(const BadgeRecord& badge) noexcept;

// A new badge: a copy of `badge` whose document texts are wellFormedText.
Badge withWellFormedTexts(const BadgeRecord& badge);

}  // namespace emblemwright::internal
