// How wide a text is drawn in DejaVu Sans, the first family of the badges'
// default font list, from the font's own advance widths and kerning pairs,
// in its regular (Book) or its bold face, with or without letter spacing.
//
// Measuring needs no font file: the numbers are compiled in. Texts are
// UTF-8; every step is integer arithmetic, so a text measures the same on
// every machine. Shaping beyond kerning (ligatures, right-to-left
// reordering, mark positioning) is left out: it moves glyphs, but barely
// changes the sum of their advances, which is what a width is.
#pragma once

#include <cstdint>
#include <string_view>

#include "emblemwright/metrics/export.hpp"

namespace metrics {

// Font units per em of DejaVu Sans: advances are in 1/2048 of the font size.
inline constexpr std::int64_t kUnitsPerEm = 2048;

// The advance given to an invalid UTF-8 sequence and to a code point the
// font lacks: that of U+FFFD, the character an invalid sequence is shown
// as. East Asian wide characters the font lacks are one em instead, and
// the invisible format characters (joiners, variation selectors, ...) none.
inline constexpr std::int64_t kFallbackAdvance = 2100;

// The faces measured. Both have kUnitsPerEm units per em.
enum class Face : unsigned char { regular, bold };

// The advance of one code point in font units, kerning left out.
METRICS_API std::int64_t advanceOf(char32_t codePoint) noexcept;

// The kerning adjustment in font units between two adjacent code points
// (negative: closer), 0 for most pairs.
METRICS_API std::int64_t kerningOf(char32_t left, char32_t right) noexcept;

// The width of `text` in font units: its advances plus the kerning of each
// adjacent pair; an invalid sequence counts as U+FFFD.
METRICS_API std::int64_t textAdvance(std::string_view text) noexcept;

// An advance in font units drawn at `fontSize`, in user units, rounded up
// to a whole unit: advance * fontSize / kUnitsPerEm.
// Raises OverflowError "over- or underflow" (procname "measureText") when
// the product leaves the int64 range.
METRICS_API std::int64_t toUserUnits(std::int64_t advance, std::int64_t fontSize);

// The width of `text` drawn at `fontSize`, in user units, rounded up to a
// whole unit: toUserUnits(textAdvance(text), fontSize).
// Raises OverflowError "over- or underflow" (procname "measureText") when
// the product leaves the int64 range.
METRICS_API std::int64_t measureText(std::string_view text, std::int64_t fontSize);

// The same three measures in `face`; Face::regular gives what the forms
// above give. In the bold face the fallback for what it lacks is its own
// U+FFFD, 2280 units wide, instead of kFallbackAdvance.
METRICS_API std::int64_t advanceOf(char32_t codePoint, Face face) noexcept;
METRICS_API std::int64_t kerningOf(char32_t left, char32_t right, Face face) noexcept;
METRICS_API std::int64_t textAdvance(std::string_view text, Face face) noexcept;

// How many characters of `text` letter spacing is added after: every code
// point with an advance of its own (an invalid sequence counting as one
// U+FFFD), each lam-alef ligature once. Combining marks and invisible
// format characters have no advance and join the character before them,
// as renderers space whole clusters.
METRICS_API std::int64_t drawnCharacters(std::string_view text, Face face) noexcept;

// Spaced advances are in thousandths of a font unit, so that a letter
// spacing of any number of thousandths of an em is whole in them.
inline constexpr std::int64_t kSpacedUnitsPerEm = 1000 * kUnitsPerEm;

// The advance of `text` in `face` with `letterSpacingPerMille` / 1000 em
// of letter spacing after each drawn character, exactly, in units of
// 1 / kSpacedUnitsPerEm em:
//   textAdvance * 1000 + drawnCharacters * letterSpacingPerMille * kUnitsPerEm.
// The spacing follows every drawn character, the last one included: that
// is how letter-spacing is defined and how browsers draw it, so a box this
// wide holds the text in every renderer (rsvg-convert leaves out the space
// after the last character, and draws it narrower by one spacing; Chromium
// does not space Arabic, which it draws narrower still). For placing a
// text in exact integers; measureText rounds it to user units.
// Raises OverflowError "over- or underflow" (procname "measureText") when
// a step leaves the int64 range.
METRICS_API std::int64_t spacedAdvance(std::string_view text, Face face, std::int64_t letterSpacingPerMille);

// The width of `text` drawn in `face` at `fontSize` with
// `letterSpacingPerMille` / 1000 em of letter spacing, in user units,
// rounded up to a whole unit: spacedAdvance * fontSize / kSpacedUnitsPerEm.
// Raises OverflowError "over- or underflow" (procname "measureText") when
// a step leaves the int64 range.
METRICS_API std::int64_t measureText(std::string_view text, std::int64_t fontSize, Face face,
                                     std::int64_t letterSpacingPerMille);

}  // namespace metrics
