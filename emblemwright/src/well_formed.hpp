// The fitted layout's promise that every document is well-formed XML 1.0,
// whatever bytes the record holds: what XML cannot carry is written as
// U+FFFD. The revisions do not use it; they pass bytes through.
#pragma once

#include <string>
#include <string_view>

#include "emblemwright/badge.hpp"

namespace emblemwright::internal {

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
