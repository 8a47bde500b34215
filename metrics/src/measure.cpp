// measureText and its parts, over the tables face_tables.hpp lays out
// while compiling. Arabic letters change shape with their neighbours, and
// most joined forms are narrower: a text holding Arabic is read a second
// time to put the width of each letter's form (and of each lam-alef
// ligature) in place of its own.
#include "emblemwright/metrics/measure.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/metrics/utf8.hpp"
#include "face_tables.hpp"

namespace metrics {
namespace {

using internal::ArabicLetter;
using internal::FaceTables;
using internal::Form;
using internal::Joining;
using internal::kFinal;
using internal::kInitial;
using internal::kIsolated;
using internal::kMedial;
using internal::kUnmapped;

constexpr bool isArabic(char32_t cp) noexcept {
  return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF);
}

constexpr char32_t kLam = 0x0644;

const FaceTables& tables(Face face) noexcept {
  return face == Face::bold ? internal::kDejaVuSansBold : internal::kDejaVuSans;
}

// The advance of `form`, else of the isolated form, else `own`.
std::int64_t formAdvance(const ArabicLetter& letter, Form form, std::int64_t own) noexcept {
  if (letter.forms[form] != kUnmapped) return letter.forms[form];
  return letter.forms[kIsolated] != kUnmapped ? letter.forms[kIsolated] : own;
}

// Tatweel and the zero-width joiner join on both sides without a form of
// their own; what has no advance (marks, format characters) lets the
// letters around it join; anything else breaks the joining.
Joining joiningOf(const FaceTables& t, char32_t cp) noexcept {
  if (cp == 0x0640 || cp == 0x200D) return Joining::causing;
  if (const ArabicLetter* letter = FaceTables::find(t.arabicLetters, cp)) return letter->joining;
  if (cp != 0x200C && t.advance(cp) == 0) return Joining::transparent;
  return Joining::none;
}

// What Arabic shaping changes in a text: the advance, and how many pairs of
// code points became one lam-alef ligature.
struct Joined {
  std::int64_t adjustment;
  std::int64_t ligatures;
};

// One code point of a text and how it joins its neighbours.
struct Letter {
  char32_t cp;
  Joining joining;
};

// A text has at most as many code points as bytes: a badge's texts are read
// into a buffer on the stack, longer ones onto the heap.
constexpr std::size_t kLettersOnStack = 64;

// What the plain sum of advances misses in `text`: each joining letter's
// form in place of its own advance, and each lam-alef ligature in place of
// the lam and the alef.
Joined joiningAdjustment(const FaceTables& t, std::string_view text) {
  std::array<Letter, kLettersOnStack> onStack;
  std::vector<Letter> onHeap;
  Letter* letters = onStack.data();
  if (text.size() > onStack.size()) {
    onHeap.resize(text.size());
    letters = onHeap.data();
  }
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = decodeUtf8(text, at);
    letters[count++] = {step.codePoint, joiningOf(t, step.codePoint)};
    at += step.length;
  }
  // Whether the nearest neighbour that is not transparent joins toward i.
  const auto previousJoins = [&](std::size_t i) {
    while (i > 0 && letters[i - 1].joining == Joining::transparent) --i;
    return i > 0 && (letters[i - 1].joining == Joining::dual || letters[i - 1].joining == Joining::causing);
  };
  const auto nextJoins = [&](std::size_t i) {
    ++i;
    while (i < count && letters[i].joining == Joining::transparent) ++i;
    return i < count && (letters[i].joining == Joining::dual || letters[i].joining == Joining::right ||
                         letters[i].joining == Joining::causing);
  };
  Joined joined{0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t cp = letters[i].cp;
    if (cp == kLam && i + 1 < count) {
      const char32_t alef = letters[i + 1].cp;
      if (const ArabicLetter* ligature = FaceTables::find(t.lamAlef, alef)) {
        const Form form = previousJoins(i) ? kFinal : kIsolated;
        joined.adjustment += formAdvance(*ligature, form, t.advance(kLam) + t.advance(alef)) -
                             t.advance(kLam) - t.advance(alef);
        ++joined.ligatures;
        ++i;
        continue;
      }
    }
    const ArabicLetter* letter = FaceTables::find(t.arabicLetters, cp);
    if (letter == nullptr) continue;
    const bool joinsBefore = previousJoins(i);
    const bool joinsAfter = letter->joining == Joining::dual && nextJoins(i);
    const Form form = joinsBefore ? (joinsAfter ? kMedial : kFinal) : (joinsAfter ? kInitial : kIsolated);
    joined.adjustment += formAdvance(*letter, form, t.advance(cp)) - t.advance(cp);
  }
  return joined;
}

[[noreturn]] void raiseOverflow() {
  throw failure::OverflowError("over- or underflow", FAILURE_SITE("measureText"));
}

// (a * b) / d rounded up, toward +infinity for negative values too; d > 0.
std::int64_t scaleUp(std::int64_t a, std::int64_t b, std::int64_t d) {
  std::int64_t scaled;
  if (__builtin_mul_overflow(a, b, &scaled)) raiseOverflow();
  return scaled / d + (scaled % d > 0 ? 1 : 0);
}

}  // namespace

std::int64_t advanceOf(char32_t codePoint) noexcept { return advanceOf(codePoint, Face::regular); }

std::int64_t kerningOf(char32_t left, char32_t right) noexcept {
  return kerningOf(left, right, Face::regular);
}

std::int64_t textAdvance(std::string_view text) noexcept { return textAdvance(text, Face::regular); }

std::int64_t advanceOf(char32_t codePoint, Face face) noexcept { return tables(face).advance(codePoint); }

std::int64_t kerningOf(char32_t left, char32_t right, Face face) noexcept {
  return tables(face).kerning(left, right);
}

std::int64_t textAdvance(std::string_view text, Face face) noexcept {
  const FaceTables& t = tables(face);
  std::int64_t width = 0;
  std::size_t at = 0;
  // ASCII first, the common case: one table read a character.
  unsigned char previousAscii = 0;
  if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) {
    previousAscii = static_cast<unsigned char>(text[0]);
    width = t.asciiAdvance(previousAscii);
    for (at = 1; at < text.size(); ++at) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (c >= 0x80) break;
      width += t.asciiStepOf(previousAscii, c);
      previousAscii = c;
    }
  }
  if (at == text.size()) return width;
  char32_t previous = at != 0 ? previousAscii : 0;
  bool first = at == 0;
  bool arabic = false;
  while (at < text.size()) {
    const Utf8Step step = decodeUtf8(text, at);
    at += step.length;
    width += t.advance(step.codePoint);
    if (!first) width += t.kerning(previous, step.codePoint);
    arabic = arabic || isArabic(step.codePoint);
    previous = step.codePoint;
    first = false;
  }
  return arabic ? width + joiningAdjustment(t, text).adjustment : width;
}

std::int64_t drawnCharacters(std::string_view text, Face face) noexcept {
  const FaceTables& t = tables(face);
  std::int64_t count = 0;
  bool arabic = false;
  for (std::size_t at = 0; at < text.size();) {
    // Every ASCII character has an advance, the controls a fallback one.
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++count;
      ++at;
      continue;
    }
    const Utf8Step step = decodeUtf8(text, at);
    at += step.length;
    count += t.advance(step.codePoint) != 0 ? 1 : 0;
    arabic = arabic || isArabic(step.codePoint);
  }
  return arabic ? count - joiningAdjustment(t, text).ligatures : count;
}

std::int64_t toUserUnits(std::int64_t advance, std::int64_t fontSize) {
  return scaleUp(advance, fontSize, kUnitsPerEm);
}

std::int64_t measureText(std::string_view text, std::int64_t fontSize) {
  return toUserUnits(textAdvance(text), fontSize);
}

std::int64_t spacedAdvance(std::string_view text, Face face, std::int64_t letterSpacingPerMille) {
  std::int64_t advance, spacing, total;
  if (__builtin_mul_overflow(textAdvance(text, face), kSpacedUnitsPerEm / kUnitsPerEm, &advance) ||
      __builtin_mul_overflow(drawnCharacters(text, face), letterSpacingPerMille, &spacing) ||
      __builtin_mul_overflow(spacing, kUnitsPerEm, &spacing) ||
      __builtin_add_overflow(advance, spacing, &total)) {
    raiseOverflow();
  }
  return total;
}

std::int64_t measureText(std::string_view text, std::int64_t fontSize, Face face,
                         std::int64_t letterSpacingPerMille) {
  // Unspaced texts, most of them, need no count of their characters.
  if (letterSpacingPerMille == 0) return toUserUnits(textAdvance(text, face), fontSize);
  return scaleUp(spacedAdvance(text, face, letterSpacingPerMille), fontSize, kSpacedUnitsPerEm);
}

}  // namespace metrics
