// The tables of a DejaVu Sans face as measuring reads them, and how the
// compiler lays them out from the generator's strings.
//
// metrics/tools/make_dejavu_table.py writes each face's numbers as strings
// of digits (dejavu_sans_table.cpp, dejavu_sans_bold_table.cpp), which keeps
// those sources a few kilobytes; decodeFace turns them, while compiling,
// into a run table for all code points, a direct table for ASCII, and the
// kerning pairs (direct for two ASCII code points, a sorted list for the
// rest). The tables are constant data in the program, so a process measures
// its first text with no set-up; a typical badge text costs one table read
// and one pair read per character.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "emblemwright/metrics/measure.hpp"

namespace metrics::internal {

// One digit per character: its index in kDigits. Digits from index 32 on
// say that more digits of the same number follow.
inline constexpr std::string_view kDigits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVabcdefghijklmnopqrstuvwxyz!#$%&(";

// One face's numbers, as the generator writes them.
struct FaceStrings {
  std::string_view version;
  std::int64_t unitsPerEm;
  std::int64_t replacementAdvance;  // of U+FFFD
  std::size_t runCount;
  std::size_t pairCount;
  std::size_t letterCount;    // Arabic letters that join
  std::size_t ligatureCount;  // lam-alef ligatures
  std::string_view advances;
  std::string_view kerning;
  std::string_view arabicForms;
  std::string_view lamAlef;
};

inline constexpr std::int32_t kUnmapped = -1;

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

enum class Joining : std::uint8_t { none, transparent, causing, dual, right };
enum Form : std::uint8_t { kIsolated, kFinal, kInitial, kMedial };

struct ArabicLetter {
  char32_t cp;
  Joining joining;                    // dual or right
  std::array<std::int32_t, 4> forms;  // by Form; kUnmapped: none
};

// East Asian wide and fullwidth blocks: drawn one em wide by the fonts that
// have them.
inline constexpr std::pair<char32_t, char32_t> kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Default-ignorable code points: nothing is drawn for them.
inline constexpr std::pair<char32_t, char32_t> kInvisible[] = {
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

inline constexpr std::size_t kAsciiCount = 128;
inline constexpr std::size_t kPageCount = (0x10FFFF >> 8) + 2;  // pages of 256 code points, and one past
inline constexpr std::size_t kBmpWords = 0x10000 / 64;          // a bit per BMP code point

// A face's tables, wherever they are laid out: what every measure reads.
struct FaceTables {
  std::int64_t fallback;  // U+FFFD's advance
  std::span<const Run> runs;
  const std::uint16_t* pageRuns;  // kPageCount: into runs, by cp >> 8
  std::span<const Pair> pairs;
  const std::uint64_t* kernsAfter;  // kBmpWords: the BMP code points some pair starts with
  const std::int16_t* ascii;        // kAsciiCount: fallbacks resolved
  const std::int16_t* asciiStep;    // kAsciiCount squared: right's advance + the pair's kerning
  std::span<const ArabicLetter> arabicLetters;
  std::span<const ArabicLetter> lamAlef;  // by alef; isolated and final forms only

  constexpr std::int64_t advance(char32_t cp) const noexcept {
    if (cp < kAsciiCount) return ascii[cp];
    return resolvedAdvance(cp);
  }

  // The advance from the runs, fallbacks resolved.
  constexpr std::int64_t resolvedAdvance(char32_t cp) const noexcept {
    const std::int32_t a = lookUp(cp);
    if (a != kUnmapped) return a;
    if (within(kInvisible, cp)) return 0;
    if (within(kWide, cp)) return kUnitsPerEm;
    return fallback;
  }

  // An ASCII text's two tables: the advance (fallbacks resolved), and what
  // a character adds after another: its advance and the pair's kerning.
  constexpr std::int64_t asciiAdvance(unsigned char c) const noexcept { return ascii[c]; }
  constexpr std::int64_t asciiStepOf(unsigned char left, unsigned char right) const noexcept {
    return asciiStep[left * kAsciiCount + right];
  }

  constexpr std::int64_t kerning(char32_t left, char32_t right) const noexcept {
    if (left < kAsciiCount && right < kAsciiCount) return asciiStepOf(left, right) - ascii[right];
    if (left < 0x10000 && (kernsAfter[left / 64] >> (left % 64) & 1) == 0) return 0;
    const std::uint64_t key = pairKey(left, right);
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                                     [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? it->adjustment : 0;
  }

  static constexpr const ArabicLetter* find(std::span<const ArabicLetter> letters, char32_t cp) noexcept {
    const auto it = std::lower_bound(letters.begin(), letters.end(), cp,
                                     [](const ArabicLetter& l, char32_t c) { return l.cp < c; });
    return it != letters.end() && it->cp == cp ? &*it : nullptr;
  }

  constexpr std::int32_t lookUp(char32_t cp) const noexcept {
    if (cp < runs.front().first) return kUnmapped;
    const std::size_t page = std::min<std::size_t>(cp >> 8, kPageCount - 2);
    // The last run whose first code point is at most cp, among the page's.
    const auto first = runs.begin() + pageRuns[page];
    const auto last = runs.begin() + pageRuns[page + 1] + 1;
    const auto it = std::upper_bound(first, last, cp, [](char32_t c, const Run& r) { return c < r.first; });
    return std::prev(it)->advance;
  }
};

// The storage of one face's tables, sized by the generator's counts.
template <std::size_t Runs, std::size_t Pairs, std::size_t Letters, std::size_t Ligatures>
struct FaceData {
  std::int64_t fallback = 0;
  std::array<Run, Runs> runs{};
  std::array<std::uint16_t, kPageCount> pageRuns{};
  std::array<Pair, Pairs> pairs{};
  std::array<std::uint64_t, kBmpWords> kernsAfter{};
  std::array<std::int16_t, kAsciiCount> ascii{};
  std::array<std::int16_t, kAsciiCount * kAsciiCount> asciiStep{};
  std::array<ArabicLetter, Letters> arabicLetters{};
  std::array<ArabicLetter, Ligatures> lamAlef{};

  constexpr FaceTables tables() const noexcept {
    return {fallback,         runs,          pageRuns.data(), pairs, kernsAfter.data(), ascii.data(),
            asciiStep.data(), arabicLetters, lamAlef};
  }
};

// The value of each character as a digit of kDigits, or -1. A table, and
// a plain array in it: the decoding runs in the compiler, which counts every
// step of it, and a lookup in a plain array is one.
struct DigitValues {
  std::int8_t of[256];
};
constexpr DigitValues makeDigitValues() noexcept {
  DigitValues values{};
  for (std::int8_t& value : values.of) value = -1;
  for (std::size_t i = 0; i < kDigits.size(); ++i) {
    values.of[static_cast<unsigned char>(kDigits[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}
inline constexpr DigitValues kDigitValues = makeDigitValues();
static_assert(kDigitValues.of[0x30] == 0 && kDigitValues.of[0x56] == 31 && kDigitValues.of[0x61] == 32 &&
              kDigitValues.of[0x28] == 63 && kDigitValues.of[0x57] == -1 &&
              kDigitValues.of[0x22] == -1);  // 0 V a ( W "

// Reads the numbers of one generated string in turn.
class Numbers {
 public:
  constexpr explicit Numbers(std::string_view text) noexcept : text_(text) {}
  constexpr bool done() const noexcept { return at_ == text_.size(); }
  constexpr std::uint64_t next() {
    std::uint64_t value = 0;
    while (true) {
      if (at_ == text_.size()) throw "a generated string ends inside a number";
      const int digit = kDigitValues.of[static_cast<unsigned char>(text_[at_++])];
      if (digit < 0) throw "a generated string holds a character that is no digit";
      value = (value << 5) | static_cast<unsigned>(digit & 31);
      if (digit < 32) return value;
    }
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

constexpr std::int32_t zigzagDecode(std::uint64_t value) noexcept {
  return (value & 1) != 0 ? -static_cast<std::int32_t>((value + 1) / 2)
                          : static_cast<std::int32_t>(value / 2);
}

// A face's tables from the generator's strings, while compiling. A string
// that does not match its counts stops the build (a throw is no constant
// expression), so a table cannot be read wrong at run time.
template <std::size_t Runs, std::size_t Pairs, std::size_t Letters, std::size_t Ligatures>
consteval FaceData<Runs, Pairs, Letters, Ligatures> decodeFace(const FaceStrings& face) {
  if (face.unitsPerEm != kUnitsPerEm) throw "the face has another number of units per em";
  FaceData<Runs, Pairs, Letters, Ligatures> data;
  data.fallback = face.replacementAdvance;

  Numbers advances(face.advances);
  char32_t first = 0;
  for (Run& run : data.runs) {
    first += static_cast<char32_t>(advances.next());
    run = {first, static_cast<std::int32_t>(advances.next()) - 1};
  }
  if (!advances.done()) throw "more runs than runCount";
  // For each page of 256 code points, the runs that can hold its code
  // points begin at the last run starting at or before the page.
  const Run* const runs = data.runs.data();
  std::uint16_t* const pageRuns = data.pageRuns.data();
  std::size_t at = 0;
  for (std::size_t page = 0; page < kPageCount; ++page) {
    const char32_t start = static_cast<char32_t>(page << 8);
    while (at + 1 < Runs && runs[at + 1].first <= start) ++at;
    pageRuns[page] = static_cast<std::uint16_t>(at);
  }
  // Raw pointers in the loops below: the compiler counts each step of its
  // evaluation, and an array's checked operator[] takes several.
  std::int16_t* const ascii = data.ascii.data();
  for (char32_t cp = 0; cp < kAsciiCount; ++cp) {
    ascii[cp] = static_cast<std::int16_t>(data.tables().resolvedAdvance(cp));
  }
  // Each row of the step table starts as the advances; the pairs of two
  // ASCII code points add their kerning below.
  std::int16_t* const step = data.asciiStep.data();
  for (std::size_t i = 0; i < kAsciiCount * kAsciiCount; i += kAsciiCount) {
    std::copy(ascii, ascii + kAsciiCount, step + i);
  }

  Numbers kerning(face.kerning);
  Pair* const pairs = data.pairs.data();
  std::uint64_t* const kernsAfter = data.kernsAfter.data();
  std::size_t pair = 0;
  char32_t left = 0;
  while (!kerning.done()) {
    left += static_cast<char32_t>(kerning.next());
    char32_t right = 0;
    for (std::uint64_t count = kerning.next(); count > 0; --count) {
      right += static_cast<char32_t>(kerning.next());
      const std::int32_t adjustment = zigzagDecode(kerning.next());
      if (pair == Pairs) throw "more pairs than pairCount";
      if (pair > 0 && pairs[pair - 1].key >= pairKey(left, right)) throw "pairs out of order";
      pairs[pair++] = {pairKey(left, right), adjustment};
      if (left < kAsciiCount && right < kAsciiCount) {
        step[left * kAsciiCount + right] = static_cast<std::int16_t>(step[left * kAsciiCount + right] +
                                                                     adjustment);
      }
      if (left < 0x10000) kernsAfter[left / 64] |= std::uint64_t{1} << (left % 64);
    }
  }
  if (pair != Pairs) throw "fewer pairs than pairCount";

  Numbers arabic(face.arabicForms);
  char32_t letter = 0;
  for (ArabicLetter& entry : data.arabicLetters) {
    letter += static_cast<char32_t>(arabic.next());
    entry.cp = letter;
    entry.joining = arabic.next() == 1 ? Joining::dual : Joining::right;
    for (std::int32_t& form : entry.forms) form = static_cast<std::int32_t>(arabic.next()) - 1;
  }
  if (!arabic.done()) throw "more Arabic letters than letterCount";
  Numbers ligatures(face.lamAlef);
  char32_t alef = 0;
  for (ArabicLetter& entry : data.lamAlef) {
    alef += static_cast<char32_t>(ligatures.next());
    entry.cp = alef;
    entry.joining = Joining::right;
    entry.forms = {kUnmapped, kUnmapped, kUnmapped, kUnmapped};
    entry.forms[kIsolated] = static_cast<std::int32_t>(ligatures.next()) - 1;
    entry.forms[kFinal] = static_cast<std::int32_t>(ligatures.next()) - 1;
  }
  if (!ligatures.done()) throw "more lam-alef ligatures than ligatureCount";
  if (data.tables().advance(0xFFFD) != face.replacementAdvance) throw "U+FFFD's advance is not the fallback";
  return data;
}

extern const FaceTables kDejaVuSans;
extern const FaceTables kDejaVuSansBold;

}  // namespace metrics::internal
