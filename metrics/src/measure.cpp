// measureText and its parts. The generated strings of a face are decoded
// once, on the face's first use, into a run table for all code points, a
// direct table for ASCII, and the kerning pairs (direct for two ASCII code
// points, a sorted list for the rest): a typical badge text then costs one
// table read and one pair read per character. Arabic letters change shape with their
// neighbours, and most joined forms are narrower: a text holding Arabic is
// read a second time to put the width of each letter's form (and of each
// lam-alef ligature) in place of its own.
#include "emblemwright/metrics/measure.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dejavu_sans_table.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/metrics/utf8.hpp"

namespace metrics {
namespace {

using internal::kDigits;

constexpr std::int32_t kUnmapped = -1;

struct Run {
  char32_t first;
  std::int32_t advance;  // kUnmapped: the font lacks these code points
};

struct Pair {
  std::uint64_t key;  // left << 21 | right
  std::int32_t adjustment;
};

constexpr std::uint64_t pairKey(char32_t left, char32_t right) noexcept {
  return (static_cast<std::uint64_t>(left) << 21) | right;
}

constexpr std::array<std::int8_t, 256> makeDigitValues() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kDigits.size(); ++i)
    values[static_cast<unsigned char>(kDigits[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr std::array<std::int8_t, 256> kDigitValues = makeDigitValues();

// Reads the numbers of one generated string in turn.
class Numbers {
 public:
  explicit Numbers(std::string_view text) noexcept : text_(text) {}
  bool done() const noexcept { return at_ == text_.size(); }
  std::uint64_t next() noexcept {
    std::uint64_t value = 0;
    while (true) {
      assert(at_ < text_.size());
      const int digit = kDigitValues[static_cast<unsigned char>(text_[at_++])];
      assert(digit >= 0);
      value = (value << 5) | static_cast<unsigned>(digit & 31);
      if (digit < 32) return value;
    }
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::int32_t zigzagDecode(std::uint64_t value) noexcept {
  return (value & 1) != 0 ? -static_cast<std::int32_t>((value + 1) / 2)
                          : static_cast<std::int32_t>(value / 2);
}

// East Asian wide and fullwidth blocks: drawn one em wide by the fonts that
// have them.
constexpr std::pair<char32_t, char32_t> kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Default-ignorable code points: nothing is drawn for them.
constexpr std::pair<char32_t, char32_t> kInvisible[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x206F}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

template <std::size_t N>
constexpr bool within(const std::pair<char32_t, char32_t> (&ranges)[N], char32_t cp) noexcept {
  for (const auto& [low, high] : ranges) {
    if (cp >= low && cp <= high) return true;
  }
  return false;
}

enum class Joining : std::uint8_t { none, transparent, causing, dual, right };
enum Form : std::uint8_t { kIsolated, kFinal, kInitial, kMedial };

struct ArabicLetter {
  char32_t cp;
  Joining joining;                    // dual or right
  std::array<std::int32_t, 4> forms;  // by Form; kUnmapped: none
};

constexpr bool isArabic(char32_t cp) noexcept {
  return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF);
}

constexpr char32_t kLam = 0x0644;

// What Arabic shaping changes in a text: the advance, and how many pairs of
// code points became one lam-alef ligature.
struct Joined {
  std::int64_t adjustment;
  std::int64_t ligatures;
};

class Tables {
 public:
  explicit Tables(const internal::FaceTable& face) : fallback_(face.replacementAdvance) {
    assert(face.unitsPerEm == kUnitsPerEm);
    runs_.reserve(face.runCount);
    Numbers advances(face.advances);
    char32_t first = 0;
    while (!advances.done()) {
      first += static_cast<char32_t>(advances.next());
      runs_.push_back({first, static_cast<std::int32_t>(advances.next()) - 1});
    }
    assert(runs_.size() == face.runCount);
    // For each page of 256 code points, the runs that can hold its code
    // points begin at the last run starting at or before the page.
    std::size_t run = 0;
    for (std::size_t page = 0; page < pageRuns_.size(); ++page) {
      const char32_t start = static_cast<char32_t>(page << 8);
      while (run + 1 < runs_.size() && runs_[run + 1].first <= start) ++run;
      pageRuns_[page] = static_cast<std::uint16_t>(run);
    }
    for (char32_t cp = 0; cp < ascii_.size(); ++cp) {
      const std::int32_t a = lookUp(cp);
      ascii_[cp] = static_cast<std::int16_t>(a != kUnmapped ? a : unmappedAdvance(cp));
    }

    pairs_.reserve(face.pairCount);
    Numbers kerning(face.kerning);
    char32_t left = 0;
    while (!kerning.done()) {
      left += static_cast<char32_t>(kerning.next());
      char32_t right = 0;
      for (std::uint64_t count = kerning.next(); count > 0; --count) {
        right += static_cast<char32_t>(kerning.next());
        const std::int32_t adjustment = zigzagDecode(kerning.next());
        if (left < 128 && right < 128)
          asciiKerning_[left * 128 + right] = static_cast<std::int16_t>(adjustment);
        pairs_.push_back({pairKey(left, right), adjustment});
        if (left < kernsAfter_.size()) kernsAfter_.set(left);
      }
    }
    assert(pairs_.size() == face.pairCount);
    assert(std::is_sorted(pairs_.begin(), pairs_.end(),
                          [](const Pair& a, const Pair& b) { return a.key < b.key; }));
    assert(advance(kReplacementCharacter) == fallback_);
    for (std::size_t pair = 0; pair < asciiStep_.size(); ++pair) {
      asciiStep_[pair] = static_cast<std::int16_t>(asciiKerning_[pair] + ascii_[pair % 128]);
    }

    Numbers arabic(face.arabicForms);
    char32_t letter = 0;
    while (!arabic.done()) {
      ArabicLetter entry{};
      letter += static_cast<char32_t>(arabic.next());
      entry.cp = letter;
      entry.joining = arabic.next() == 1 ? Joining::dual : Joining::right;
      for (std::int32_t& form : entry.forms) form = static_cast<std::int32_t>(arabic.next()) - 1;
      arabicLetters_.push_back(entry);
    }
    Numbers ligatures(face.lamAlef);
    char32_t alef = 0;
    while (!ligatures.done()) {
      ArabicLetter entry{};
      alef += static_cast<char32_t>(ligatures.next());
      entry.cp = alef;
      entry.joining = Joining::right;
      entry.forms = {kUnmapped, kUnmapped, kUnmapped, kUnmapped};
      entry.forms[kIsolated] = static_cast<std::int32_t>(ligatures.next()) - 1;
      entry.forms[kFinal] = static_cast<std::int32_t>(ligatures.next()) - 1;
      lamAlef_.push_back(entry);
    }
  }

  // What the plain sum of advances misses in `text`: each joining letter's
  // form in place of its own advance, and each lam-alef ligature in place
  // of the lam and the alef.
  Joined joiningAdjustment(std::string_view text) const {
    std::vector<char32_t> cps;
    for (std::size_t at = 0; at < text.size();) {
      const Utf8Step step = decodeUtf8(text, at);
      cps.push_back(step.codePoint);
      at += step.length;
    }
    std::vector<Joining> joining(cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i) joining[i] = joiningOf(cps[i]);
    // Whether the nearest neighbour that is not transparent joins toward i.
    const auto previousJoins = [&](std::size_t i) {
      while (i > 0 && joining[i - 1] == Joining::transparent) --i;
      return i > 0 && (joining[i - 1] == Joining::dual || joining[i - 1] == Joining::causing);
    };
    const auto nextJoins = [&](std::size_t i) {
      ++i;
      while (i < cps.size() && joining[i] == Joining::transparent) ++i;
      return i < cps.size() &&
             (joining[i] == Joining::dual || joining[i] == Joining::right || joining[i] == Joining::causing);
    };
    Joined joined{0, 0};
    for (std::size_t i = 0; i < cps.size(); ++i) {
      if (cps[i] == kLam && i + 1 < cps.size()) {
        if (const ArabicLetter* ligature = find(lamAlef_, cps[i + 1])) {
          const Form form = previousJoins(i) ? kFinal : kIsolated;
          joined.adjustment += formAdvance(*ligature, form, advance(kLam) + advance(cps[i + 1])) -
                               advance(kLam) - advance(cps[i + 1]);
          ++joined.ligatures;
          ++i;
          continue;
        }
      }
      const ArabicLetter* letter = find(arabicLetters_, cps[i]);
      if (letter == nullptr) continue;
      const bool joinsBefore = previousJoins(i);
      const bool joinsAfter = letter->joining == Joining::dual && nextJoins(i);
      const Form form = joinsBefore ? (joinsAfter ? kMedial : kFinal) : (joinsAfter ? kInitial : kIsolated);
      joined.adjustment += formAdvance(*letter, form, advance(cps[i])) - advance(cps[i]);
    }
    return joined;
  }

  std::int64_t advance(char32_t cp) const noexcept {
    if (cp < ascii_.size()) return ascii_[cp];
    const std::int32_t a = lookUp(cp);
    return a != kUnmapped ? a : unmappedAdvance(cp);
  }

  // An ASCII text's two tables: the advance (fallbacks resolved), and what
  // a character adds after another: its advance and the pair's kerning.
  std::int64_t asciiAdvance(unsigned char c) const noexcept { return ascii_[c]; }
  std::int64_t asciiStep(unsigned char left, unsigned char right) const noexcept {
    return asciiStep_[left * 128u + right];
  }

  std::int64_t kerning(char32_t left, char32_t right) const noexcept {
    if (left < 128 && right < 128) return asciiKerning_[left * 128 + right];
    if (left < kernsAfter_.size() && !kernsAfter_.test(left)) return 0;
    const std::uint64_t key = pairKey(left, right);
    const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                     [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return it != pairs_.end() && it->key == key ? it->adjustment : 0;
  }

 private:
  std::int64_t unmappedAdvance(char32_t cp) const noexcept {
    if (within(kInvisible, cp)) return 0;
    if (within(kWide, cp)) return kUnitsPerEm;
    return fallback_;
  }

  std::int32_t lookUp(char32_t cp) const noexcept {
    if (cp < runs_.front().first) return kUnmapped;
    const std::size_t page = std::min<std::size_t>(cp >> 8, pageRuns_.size() - 2);
    // The last run whose first code point is at most cp, among the page's.
    const auto first = runs_.begin() + pageRuns_[page];
    const auto last = runs_.begin() + pageRuns_[page + 1] + 1;
    const auto it = std::upper_bound(first, last, cp, [](char32_t c, const Run& r) { return c < r.first; });
    return std::prev(it)->advance;
  }

  static const ArabicLetter* find(const std::vector<ArabicLetter>& letters, char32_t cp) noexcept {
    const auto it = std::lower_bound(letters.begin(), letters.end(), cp,
                                     [](const ArabicLetter& l, char32_t c) { return l.cp < c; });
    return it != letters.end() && it->cp == cp ? &*it : nullptr;
  }

  // The advance of `form`, else of the isolated form, else `own`.
  static std::int64_t formAdvance(const ArabicLetter& letter, Form form, std::int64_t own) noexcept {
    if (letter.forms[form] != kUnmapped) return letter.forms[form];
    return letter.forms[kIsolated] != kUnmapped ? letter.forms[kIsolated] : own;
  }

  // Tatweel and the zero-width joiner join on both sides without a form of
  // their own; what has no advance (marks, format characters) lets the
  // letters around it join; anything else breaks the joining.
  Joining joiningOf(char32_t cp) const noexcept {
    if (cp == 0x0640 || cp == 0x200D) return Joining::causing;
    if (const ArabicLetter* letter = find(arabicLetters_, cp)) return letter->joining;
    if (cp != 0x200C && advance(cp) == 0) return Joining::transparent;
    return Joining::none;
  }

  std::int64_t fallback_;  // U+FFFD's advance
  std::vector<Run> runs_;
  std::array<std::uint16_t, (0x10FFFF >> 8) + 2> pageRuns_{};  // into runs_, by cp >> 8
  std::vector<ArabicLetter> arabicLetters_;
  std::vector<ArabicLetter> lamAlef_;      // by alef; isolated and final forms only
  std::array<std::int16_t, 128> ascii_{};  // fallbacks resolved
  std::vector<Pair> pairs_;
  std::bitset<0x10000> kernsAfter_;  // the BMP code points some pair starts with
  std::array<std::int16_t, 128 * 128> asciiKerning_{};
  std::array<std::int16_t, 128 * 128> asciiStep_{};
};

// Each face is decoded on its first use only: most programs never draw bold.
const Tables& tables(Face face) {
  if (face == Face::bold) {
    static const Tables bold(internal::kDejaVuSansBold);
    return bold;
  }
  static const Tables regular(internal::kDejaVuSans);
  return regular;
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
  const Tables& t = tables(face);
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
      width += t.asciiStep(previousAscii, c);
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
  return arabic ? width + t.joiningAdjustment(text).adjustment : width;
}

std::int64_t drawnCharacters(std::string_view text, Face face) noexcept {
  const Tables& t = tables(face);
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
  return arabic ? count - t.joiningAdjustment(text).ligatures : count;
}

std::int64_t toUserUnits(std::int64_t advance, std::int64_t fontSize) {
  return scaleUp(advance, fontSize, kUnitsPerEm);
}

std::int64_t measureText(std::string_view text, std::int64_t fontSize) {
  return toUserUnits(textAdvance(text), fontSize);
}

std::int64_t measureText(std::string_view text, std::int64_t fontSize, Face face,
                         std::int64_t letterSpacingPerMille) {
  const std::int64_t advance = textAdvance(text, face);
  if (letterSpacingPerMille == 0) return toUserUnits(advance, fontSize);
  // In 1/1000 of a font unit, so that a spacing of any per mille is whole.
  std::int64_t spacing, advanceMilli, total;
  if (__builtin_mul_overflow(drawnCharacters(text, face), letterSpacingPerMille, &spacing) ||
      __builtin_mul_overflow(spacing, kUnitsPerEm, &spacing) ||
      __builtin_mul_overflow(advance, std::int64_t{1000}, &advanceMilli) ||
      __builtin_add_overflow(advanceMilli, spacing, &total)) {
    raiseOverflow();
  }
  return scaleUp(total, fontSize, 1000 * kUnitsPerEm);
}

}  // namespace metrics
