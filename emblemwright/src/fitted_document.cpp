// The fitted document's one-pass writer. Its structure is ShapeWriter's
// (fitted_shape.hpp), walked two ways:
//
// - The common documents (both parts with their texts, no logo, link,
//   shadow or aria attributes; one per style and text colouring, and once
//   more with the numbers of the usual height and font size and the default
//   font as fixed text)
//   are recorded at compile time as fixed text with holes. Writing one makes
//   each value's text once, a number or a short text in a cell of its
//   own; the document's size is then known, and it copies fixed text and
//   cells in whole blocks straight into the caller's string, in one pass
//   with no test of the badge in between.
// - Any other document is written by walking the structure at run time,
//   each value where it goes: on the stack when the longest it can be
//   (every number at its longest, every text of the record at its worst
//   escape) fits, and copied into the caller's string once; a larger one
//   into the string sized for it and cut to length.
//
// Only the
// record's texts pass through the escaper, and only when the record's scan
// found a byte to escape in them (or in a title or link, which it does not
// look at); the id suffix (checked to be letters, digits, '-', '_', '.'),
// the layout's own colours and the logo's base64 text need none.
#include "fitted_document.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/escape.hpp"
#include "fitted_badge.hpp"
#include "fitted_geometry.hpp"
#include "fitted_shape.hpp"
#include "small_numbers.hpp"
#include "well_formed.hpp"

namespace emblemwright::internal {
namespace {

using svgtext::Escape;

// The most bytes a document's fixed text can take (no shape has more than
// 2048), the most numbers it holds and the longest number text, and the
// room of the stack buffer a document is written in when it fits.
constexpr std::size_t kFixedRoom = 2048;
constexpr std::size_t kNumbers = 48;
constexpr std::size_t kNumberText = svgtext::kMaxIntText + 4;
constexpr std::size_t kLocalRoom = 8192;
// How far past a value's text its hole may write: a cell is copied whole.
constexpr std::size_t kCell = 32;
constexpr std::size_t kShortText = 16;

std::size_t textRoom(std::string_view text) noexcept { return text.size() * svgtext::kMaxEntity; }

// Bytes that need no escaping (the id suffix, eight hex digits or a
// caller's checked one; a media type; the layout's own colours; a text
// run written once already), copied in at most two moves when short.
[[gnu::always_inline]] inline char* writeRaw(char* out, std::string_view bytes) noexcept {
  const char* const p = bytes.data();
  const std::size_t n = bytes.size();
  if (n >= 8 && n <= 16) {
    std::memcpy(out, p, 8);
    std::memcpy(out + n - 8, p + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, p, 4);
    std::memcpy(out + n - 4, p + n - 4, 4);
  } else {
    std::memcpy(out, p, n);
  }
  return out + n;
}

// Nearly every number of a badge is below 1000: its text is copied from
// the table, four bytes whatever its length (the fourth lands past the
// text, where the next piece of the document goes).
[[gnu::always_inline]] inline char* writeNumber(char* out, std::int64_t value) noexcept {
  if (static_cast<std::uint64_t>(value) < kSmallNumbers.size()) [[likely]] {
    const SmallNumber& small = kSmallNumbers[static_cast<std::size_t>(value)];
    std::memcpy(out, &small, sizeof small);
    return out + small.size;
  }
  return svgtext::writeInt(out, value);
}

// Positions of a badge are mostly below 1000 units, and whole or half ones.
[[gnu::always_inline]] inline char* writeMilli(char* out, std::int64_t value) noexcept {
  const auto milli = static_cast<std::uint64_t>(value);
  if (milli >= 1000 * kSmallNumbers.size()) [[unlikely]] {
    return svgtext::writeThousandths(out, value);
  }
  const auto whole = static_cast<unsigned>(milli / 1000), fraction = static_cast<unsigned>(milli % 1000);
  out = writeNumber(out, whole);
  if (fraction == 0) return out;
  if (fraction == 500) {
    std::memcpy(out, ".5", 2);
    return out + 2;
  }
  return svgtext::writeFraction(out, fraction);
}

// The context a text slot's text is escaped for: the title and the texts
// are text runs, the rest attribute values.
constexpr Escape contextOf(Slot slot) noexcept {
  switch (slot) {
    case Slot::titleFirst:
    case Slot::titleSecond:
    case Slot::labelText:
    case Slot::valueText: return Escape::text;
    default: return Escape::attribute;
  }
}

// The values of a badge by slot.
class Values {
 public:
  Values(const FittedBadge& badge, const FittedGeometry& geometry) noexcept : b(badge), g(geometry) {}

  const FittedBadge& b;
  const FittedGeometry& g;

  template <Slot kSlot>
  std::int64_t number() const noexcept {
    static_assert(!isText(kSlot));
    switch (kSlot) {
      case Slot::width: return g.width;
      case Slot::height: return g.height;
      case Slot::labelX: return g.label.x;
      case Slot::labelWidth: return g.label.width;
      case Slot::valueX: return g.value.x;
      case Slot::valueWidth: return g.value.width;
      case Slot::fontSize: return g.fontSize;
      case Slot::dx: return b.record.dx;
      case Slot::dy: return b.record.dy;
      case Slot::boxHeight: return g.boxHeight;
      case Slot::logoWidth: return g.logoWidth;
      case Slot::logoHeight: return g.logoHeight;
      case Slot::labelLinkWidth: return g.label.linkWidth;
      case Slot::valueLinkWidth: return g.value.linkWidth;
      case Slot::textY: return g.textY;
      case Slot::embossY: return g.embossY;
      case Slot::letterSpacing: return g.letterSpacing;
      case Slot::labelTextX: return g.label.textX;
      case Slot::valueTextX: return g.value.textX;
      case Slot::labelBoxX: return g.label.boxX;
      case Slot::valueBoxX: return g.value.boxX;
      case Slot::notchY: return g.notchY;
      case Slot::pointerY: return g.pointerY;
      case Slot::logoX: return g.logoX;
      case Slot::logoY: return g.logoY;
      default: return 0;
    }
  }

  // A text slot's text, and whether it is written as it is (`raw`) or
  // escaped for its slot's context (contextOf).
  struct Text {
    std::string_view text;
    bool raw;
  };
  template <Slot kSlot>
  Text text() const noexcept {
    static_assert(isText(kSlot) && kSlot != Slot::logoData);
    switch (kSlot) {
      case Slot::idSuffix: return {b.idSuffix, true};
      case Slot::titleFirst: return {b.titleFirst, b.plainTitle};
      case Slot::titleSecond: return {b.titleSecond, b.plainTitle};
      case Slot::ariaFirst: return {b.titleFirst, b.plainTitle};
      case Slot::ariaSecond: return {b.titleSecond, b.plainTitle};
      case Slot::labelText: return {b.label.drawn, b.plainTexts};
      case Slot::valueText: return {b.value.drawn, b.plainTexts};
      case Slot::labelFill: return {b.labelFill.text, b.labelFill.plain};
      case Slot::valueFill: return {b.valueFill.text, b.valueFill.plain};
      case Slot::labelTextFill: return {b.labelTextFill.text, b.labelTextFill.plain};
      case Slot::valueTextFill: return {b.valueTextFill.text, b.valueTextFill.plain};
      case Slot::font: return b.defaultFont ? Text{kDefaultFont, true} : Text{b.record.font, b.plainTexts};
      case Slot::mediaType: return {b.logo->mediaType, true};
      case Slot::wholeLink: return {b.wholeLink, false};
      case Slot::labelLink: return {b.labelLink, false};
      case Slot::valueLink: return {b.valueLink, false};
      default: return {};
    }
  }

  // The title piece a part's text is, when it is one (Slot::titleFirst,
  // Slot::titleSecond), so that its text run is written once.
  template <Slot kSlot>
  Slot sameRunAs() const noexcept {
    const std::string_view run = text<kSlot>().text;
    const auto same = [&](std::string_view piece) {
      return piece.data() == run.data() && piece.size() == run.size();
    };
    if (same(b.titleFirst)) return Slot::titleFirst;
    if (same(b.titleSecond)) return Slot::titleSecond;
    return kSlot;
  }
};

// Whether two short texts are the same, compared inline: the text colours
// of most badges are both the same few bytes.
[[gnu::always_inline]] inline bool sameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.data() == b.data()) return true;
  const std::size_t n = a.size();
  if (n < 4 || n > 8) return a == b;
  std::uint32_t a0, a1, b0, b1;
  std::memcpy(&a0, a.data(), 4);
  std::memcpy(&a1, a.data() + n - 4, 4);
  std::memcpy(&b0, b.data(), 4);
  std::memcpy(&b1, b.data() + n - 4, 4);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

DocumentKey keyOf(const Values& v) noexcept {
  const FittedBadge& b = v.b;
  const FittedGeometry& g = v.g;
  const bool bubble = b.style.shape == Shape::bubble;
  DocumentKey k{};
  k.style = static_cast<std::uint8_t>(b.style.style);
  k.xlink = b.logo || !b.record.links.empty();
  k.aria = b.record.aria;
  k.titleSecond = !b.titleSecond.empty();
  k.labelDrawn = g.label.drawn;
  k.valueDrawn = g.value.drawn;
  k.labelText = g.label.drawn && !b.label.empty();
  k.valueText = g.value.drawn && !b.value.empty();
  k.labelShadow = b.labelShadow;
  k.valueShadow = b.valueShadow;
  k.logo = b.logo.has_value();
  k.spaced = g.letterSpacing != 0;
  // Texts of one colour (white, mostly) take it from the group.
  k.sharedFill = !bubble && sameText(b.labelTextFill.text, b.valueTextFill.text);
  k.wholeLink = !b.wholeLink.empty();
  k.labelLink = !b.labelLink.empty() && g.label.drawn;
  k.valueLink = !b.valueLink.empty() && g.value.drawn;
  return k;
}

// ---- Any document, written as its structure is walked.

// The steps keep the position in a local and store it back once: a member
// written through `char*` would have to be stored and read back around
// every byte copied, since such a write may alias anything.
class DirectOut {
 public:
  DirectOut(const Values& values, char* out) noexcept : v_(values), p_(out) {}
  char* end() const noexcept { return p_; }

  template <std::size_t N>
  void put(const char (&literal)[N]) noexcept {
    std::memcpy(p_, literal, N - 1);
    p_ += N - 1;
  }
  void number(std::int64_t value) noexcept { p_ = writeNumber(p_, value); }

  template <Slot kSlot>
  void hole() noexcept {
    if constexpr (isNumber(kSlot)) {
      p_ = writeNumber(p_, v_.number<kSlot>());
    } else if constexpr (isMilli(kSlot)) {
      p_ = writeMilli(p_, v_.number<kSlot>());
    } else if constexpr (kSlot == Slot::logoData) {
      p_ = svgtext::writeEncoded(p_, v_.b.logo->bytes);
    } else if constexpr (kSlot == Slot::titleFirst || kSlot == Slot::titleSecond ||
                         kSlot == Slot::labelText || kSlot == Slot::valueText) {
      run<kSlot>();
    } else {
      p_ = written<kSlot>(p_);
    }
  }

 private:
  const Values& v_;
  char* p_;
  // The text runs written so far, for the next hole of the same text.
  std::string_view runs_[4];

  static constexpr std::size_t runIndexOf(Slot slot) noexcept {
    return indexOf(slot) - indexOf(Slot::titleFirst) - (slot >= Slot::labelText ? 2 : 0);
  }
  static_assert(indexOf(Slot::titleSecond) == indexOf(Slot::titleFirst) + 1 &&
                indexOf(Slot::valueText) == indexOf(Slot::labelText) + 1);

  template <Slot kSlot>
  char* written(char* out) const noexcept {
    const Values::Text t = v_.text<kSlot>();
    return t.raw ? writeRaw(out, t.text) : svgtext::writeEscaped(out, t.text, contextOf(kSlot));
  }

  template <Slot kSlot>
  void run() noexcept {
    std::string_view& mine = runs_[runIndexOf(kSlot)];
    if (mine.empty()) {
      if constexpr (kSlot == Slot::labelText || kSlot == Slot::valueText) {
        const Slot same = v_.sameRunAs<kSlot>();
        if (same != kSlot) mine = runs_[runIndexOf(same)];
      }
    }
    if (!mine.empty()) {
      p_ = writeRaw(p_, mine);
      return;
    }
    char* const begin = p_;
    p_ = written<kSlot>(p_);
    mine = {begin, static_cast<std::size_t>(p_ - begin)};
  }
};

// ---- The common documents, recorded at compile time.

struct ShapeHole {
  std::uint16_t offset;  // into the fixed text
  Slot slot;
};

inline constexpr std::size_t kMaxShapeText = 1024;
inline constexpr std::size_t kMaxShapeHoles = 48;

struct RecordedShape {
  std::array<char, kMaxShapeText> text{};
  std::size_t size = 0;
  std::array<ShapeHole, kMaxShapeHoles> holes{};
  std::size_t holeCount = 0;
};

// Records a shape of `style`, whose own colours (for a style that has
// them) are fixed text; with `fixed`, so are the numbers that follow from
// the style, the height and the font size alone, and the default font.
class Recorder {
 public:
  constexpr Recorder(RecordedShape& shape, const FittedStyle& style, const FittedMetrics* fixed) noexcept
      : r_(shape), style_(style), fixed_(fixed) {}
  template <std::size_t N>
  constexpr void put(const char (&literal)[N]) noexcept {
    for (std::size_t i = 0; i + 1 < N; ++i) r_.text[r_.size++] = literal[i];
  }
  constexpr void number(std::int64_t value) noexcept {
    char text[svgtext::kMaxIntText]{};
    append(text, svgtext::writeInt(text, value));
  }
  template <Slot kSlot>
  constexpr void hole() noexcept {
    if (style_.ownColours) {
      switch (kSlot) {
        case Slot::labelFill: return text(kOwnLabelFill);
        case Slot::valueFill: return text(kOwnValueFill);
        case Slot::labelTextFill:
        case Slot::valueTextFill: return text(kOwnTextFill);
        default: break;
      }
    }
    if (fixed_ != nullptr) {
      switch (kSlot) {
        case Slot::height: return number(fixed_->height);
        case Slot::fontSize: return number(fixed_->fontSize);
        case Slot::boxHeight: return number(fixed_->boxHeight);
        case Slot::letterSpacing: return milli(fixed_->letterSpacing);
        case Slot::textY: return milli(fixed_->textY);
        case Slot::embossY: return milli(fixed_->embossY);
        case Slot::notchY: return milli(fixed_->notchY);
        case Slot::pointerY: return milli(fixed_->pointerY);
        case Slot::font: return text(kDefaultFont);
        default: break;
      }
    }
    r_.holes[r_.holeCount++] = {static_cast<std::uint16_t>(r_.size), kSlot};
  }

 private:
  RecordedShape& r_;
  const FittedStyle& style_;
  const FittedMetrics* fixed_;

  constexpr void text(std::string_view text) noexcept { append(text.data(), text.data() + text.size()); }

  constexpr void milli(std::int64_t value) noexcept {
    char text[svgtext::kMaxIntText + 4]{};
    append(text, svgtext::writeThousandths(text, value));
  }
  constexpr void append(const char* begin, const char* end) noexcept {
    for (const char* c = begin; c != end; ++c) r_.text[r_.size++] = *c;
  }
};

// The common document of a style, its texts in one colour or two.
constexpr DocumentKey commonKey(std::size_t style, bool sharedFill) noexcept {
  DocumentKey k{};
  k.style = static_cast<std::uint8_t>(style);
  k.titleSecond = true;
  k.labelDrawn = k.valueDrawn = k.labelText = k.valueText = true;
  k.spaced = kFittedStyles[style].letterSpacing != 0;
  k.sharedFill = sharedFill;
  return k;
}

// Shape i is style i / 4, with its texts in one colour when i / 2 is odd,
// and for the record's height, font size and font when i is even, or for
// the height of 20, the default font size and the default font (where more
// of its numbers, and the font, are fixed text) when i is odd. The bubble style's texts always have a colour
// each (and a light copy).
inline constexpr std::size_t kCommonShapes = 4 * kFittedStyles.size();
constexpr std::size_t styleOfShape(std::size_t i) noexcept { return i / 4; }
constexpr bool sharedFillOfShape(std::size_t i) noexcept { return i / 2 % 2 == 1; }
constexpr bool usualMetricsOfShape(std::size_t i) noexcept { return i % 2 == 1; }
constexpr bool isCommonShape(std::size_t i) noexcept {
  return !(sharedFillOfShape(i) && kFittedStyles[styleOfShape(i)].shape == Shape::bubble);
}
inline constexpr std::array<DocumentKey, kCommonShapes> kCommonKeys = [] {
  std::array<DocumentKey, kCommonShapes> keys{};
  for (std::size_t i = 0; i < kCommonShapes; ++i) keys[i] = commonKey(styleOfShape(i), sharedFillOfShape(i));
  return keys;
}();

constexpr RecordedShape recordShape(std::size_t i) noexcept {
  RecordedShape shape;
  const FittedStyle& style = kFittedStyles[styleOfShape(i)];
  const FittedMetrics usual = fittedMetrics(style, kUsualHeight, kFittedFontSize);
  Recorder out(shape, style, usualMetricsOfShape(i) ? &usual : nullptr);
  ShapeWriter<Recorder>(kCommonKeys[i], out).write();
  return shape;
}

template <std::size_t kShape>
struct CommonShape {
  static constexpr RecordedShape kRecorded = recordShape(kShape);
  static_assert(kRecorded.size < kMaxShapeText && kRecorded.holeCount < kMaxShapeHoles);
  static constexpr std::array<char, kRecorded.size> kText = [] {
    std::array<char, kRecorded.size> text{};
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = kRecorded.text[i];
    return text;
  }();
  static constexpr std::size_t kHoles = kRecorded.holeCount;
  static constexpr std::array<ShapeHole, kHoles> kHoleList = [] {
    std::array<ShapeHole, kHoles> holes{};
    for (std::size_t i = 0; i < holes.size(); ++i) holes[i] = kRecorded.holes[i];
    return holes;
  }();
  static constexpr std::size_t holesOf(Slot slot) noexcept {
    std::size_t count = 0;
    for (const ShapeHole& h : kHoleList) count += h.slot == slot;
    return count;
  }
  static constexpr bool uses(Slot slot) noexcept { return holesOf(slot) != 0; }
};

// The texts of one badge's holes, each made once however many holes it
// fills. Numbers, positions and short texts are written into cells of
// their own, a short text checked for bytes to escape as it is copied, and
// a hole takes them in whole blocks; other texts stay where they are and
// are written at each hole.
class HoleTexts {
 public:
  HoleTexts() = default;
  HoleTexts(const HoleTexts&) = delete;
  HoleTexts& operator=(const HoleTexts&) = delete;

  template <Slot kSlot>
  [[gnu::always_inline]] void fill(const Values& v) noexcept {
    char* const cell = cells_[indexOf(kSlot)];
    if constexpr (isNumber(kSlot)) {
      const std::int64_t value = v.number<kSlot>();
      if (static_cast<std::uint64_t>(value) < kSmallNumbers.size()) [[likely]] {
        const SmallNumber& small = kSmallNumbers[static_cast<std::size_t>(value)];
        std::memcpy(cell, &small, sizeof small);
        sizes_[indexOf(kSlot)] = small.size;
      } else {
        sizes_[indexOf(kSlot)] = static_cast<std::size_t>(svgtext::writeInt(cell, value) - cell);
      }
    } else if constexpr (isMilli(kSlot)) {
      sizes_[indexOf(kSlot)] = static_cast<std::size_t>(writeMilli(cell, v.number<kSlot>()) - cell);
    } else {
      fillText<kSlot>(v, cell);
    }
  }

  // Writes the text of `kSlot` at `out`, and up to kCell bytes past it.
  template <Slot kSlot>
  [[gnu::always_inline]] char* put(char* out) const noexcept {
    if constexpr (!isText(kSlot)) {
      std::memcpy(out, cells_[indexOf(kSlot)], kCell);
      return out + sizes_[indexOf(kSlot)];
    } else {
      const Text& t = texts_[textIndexOf(kSlot)];
      if (t.how == How::block) [[likely]] {
        std::memcpy(out, t.data, kShortText);
        return out + t.size;
      }
      if constexpr (kSlot == Slot::font) {
        if (t.how == How::defaultFont) {
          std::memcpy(out, kDefaultFont.data(), kDefaultFont.size());
          return out + kDefaultFont.size();
        }
      }
      return putLong(out, t, contextOf(kSlot));
    }
  }

  // How many bytes put<kSlot> writes before the end it returns.
  template <Slot kSlot>
  [[gnu::always_inline]] std::size_t size() const noexcept {
    if constexpr (!isText(kSlot)) {
      return sizes_[indexOf(kSlot)];
    } else {
      return texts_[textIndexOf(kSlot)].size;
    }
  }

 private:
  // block: kShortText bytes at `data` hold the text, copied whole; copy:
  // the text as it is; escape: the text escaped as it is written;
  // defaultFont: kDefaultFont.
  enum class How : std::uint8_t { block, copy, escape, defaultFont };
  // `size` is what put writes: for `escape`, the text's size once escaped,
  // `length` its own (set only then).
  struct Text {
    const char* data;
    std::size_t size;
    How how;
    std::size_t length;
  };

  // Plain members, left uninitialised on purpose: every one a shape reads
  // is written before, and clearing them would cost as much as filling them.
  char cells_[kSlots][kCell];
  std::size_t sizes_[indexOf(Slot::idSuffix)];
  Text texts_[kTextSlots];

  template <Slot kSlot>
  [[gnu::always_inline]] void fillText(const Values& v, char* cell) noexcept {
    Text& t = texts_[textIndexOf(kSlot)];
    if constexpr (kSlot == Slot::labelText || kSlot == Slot::valueText) {
      // A part's text is mostly a title piece, filled before it.
      const Slot same = v.sameRunAs<kSlot>();
      if (same != kSlot) {
        t = texts_[textIndexOf(same)];
        return;
      }
    }
    if constexpr (kSlot == Slot::font) {
      if (v.b.defaultFont) {
        t.size = kDefaultFont.size();
        t.how = How::defaultFont;
        return;
      }
    }
    const Values::Text text = v.text<kSlot>();
    const std::size_t n = text.text.size();
    if (n <= kShortText) [[likely]] {
      if (text.raw) {
        svgtext::internal::copyInWords(cell, text.text);
        t.data = cell;
        t.size = n;
        t.how = How::block;
        return;
      }
      if (!svgtext::internal::copyShortChecked<contextOf(kSlot)>(cell, text.text)) {
        t.data = cell;
        t.size = n;
        t.how = How::block;
        return;
      }
    }
    if (text.raw) {
      t.data = text.text.data();
      t.size = n;
      t.how = How::copy;
    } else {
      t = {text.text.data(), svgtext::escapedSize(text.text, contextOf(kSlot)), How::escape, n};
    }
  }

  // A text that is not in a cell. Out of line: few are.
  [[gnu::noinline]] static char* putLong(char* out, const Text& t, Escape context) noexcept {
    if (t.how == How::copy) return svgtext::internal::copyInWords(out, {t.data, t.size});
    return svgtext::writeEscaped(out, {t.data, t.length}, context);
  }
};

// Writes a common document: fills the holes its shape has, then copies its
// fixed text and their texts piece by piece, every piece's place and
// length known at compile time.
template <std::size_t kShape>
struct CommonWriter {
  using S = CommonShape<kShape>;

  // No common document has a logo or a link.
  static_assert(!S::uses(Slot::logoData) && !S::uses(Slot::mediaType) && !S::uses(Slot::wholeLink) &&
                !S::uses(Slot::labelLink) && !S::uses(Slot::valueLink));

  template <Slot kSlot>
  [[gnu::always_inline]] static void fillIfUsed(HoleTexts& holes, const Values& v) noexcept {
    if constexpr (S::uses(kSlot)) holes.fill<kSlot>(v);
  }
  template <std::size_t... kSlot>
  static void fillAll(HoleTexts& holes, const Values& v, std::index_sequence<kSlot...>) noexcept {
    (fillIfUsed<static_cast<Slot>(kSlot)>(holes, v), ...);
  }

  template <std::size_t kPiece>
  static char* piece(char* out, const HoleTexts& holes) noexcept {
    constexpr std::size_t begin = kPiece == 0 ? 0 : S::kHoleList[kPiece - 1].offset;
    constexpr std::size_t end = kPiece == S::kHoles ? S::kText.size() : S::kHoleList[kPiece].offset;
    std::memcpy(out, S::kText.data() + begin, end - begin);
    out += end - begin;
    if constexpr (kPiece < S::kHoles) out = holes.put<S::kHoleList[kPiece].slot>(out);
    return out;
  }

  template <std::size_t... kPiece>
  static char* pieces(char* out, const HoleTexts& holes, std::index_sequence<kPiece...>) noexcept {
    ((out = piece<kPiece>(out, holes)), ...);
    return out;
  }

  template <std::size_t... kSlot>
  static std::size_t holeBytes(const HoleTexts& holes, std::index_sequence<kSlot...>) noexcept {
    return (std::size_t{0} + ... +
            (S::holesOf(static_cast<Slot>(kSlot)) == 0
                 ? 0
                 : S::holesOf(static_cast<Slot>(kSlot)) * holes.size<static_cast<Slot>(kSlot)>()));
  }

  // The document's size is known once its holes are filled: it is written
  // straight into `out`, sized for it (with room for the last block).
  static void write(std::string& out, const Values& v) {
    HoleTexts holes;
    fillAll(holes, v, std::make_index_sequence<kSlots>{});
    const std::size_t size = S::kText.size() + holeBytes(holes, std::make_index_sequence<kSlots>{});
    out.resize(size + kCell);
    [[maybe_unused]] const char* const end = pieces(out.data(), holes,
                                                    std::make_index_sequence<S::kHoles + 1>{});
    assert(end == out.data() + size);
    out.resize(size);
  }
};

using CommonWrite = void (*)(std::string&, const Values&);
template <std::size_t... kShape>
constexpr std::array<CommonWrite, kCommonShapes> commonWriters(std::index_sequence<kShape...>) noexcept {
  return {(isCommonShape(kShape) ? &CommonWriter<kShape>::write : nullptr)...};
}
inline constexpr std::array<CommonWrite, kCommonShapes> kCommonWriters = commonWriters(
    std::make_index_sequence<kCommonShapes>{});

// The common shape of `v`'s document (kCommonShapes when it has none): the
// tests that the other documents fail, made first, so that most badges
// never need their whole key.
std::size_t commonShapeOf(const Values& v) noexcept {
  const FittedBadge& b = v.b;
  const FittedGeometry& g = v.g;
  const bool plain = !b.logo && b.record.links.empty() && !b.record.aria && !b.titleSecond.empty() &&
                     !b.labelShadow && !b.valueShadow && g.label.drawn && g.value.drawn && !b.label.empty() &&
                     !b.value.empty() && (g.letterSpacing != 0) == (b.style.letterSpacing != 0);
  if (!plain) return kCommonShapes;
  const bool shared = b.style.shape != Shape::bubble && sameText(b.labelTextFill.text, b.valueTextFill.text);
  const bool usual = b.record.height == kUsualHeight && fittedFontSize(b.record) == kFittedFontSize &&
                     b.defaultFont;
  return 4 * static_cast<std::size_t>(b.style.style) + 2 * shared + usual;
}

// Whether commonShapeOf's quick tests say what the whole key says: the
// document has a common shape exactly when its key is that shape's.
[[maybe_unused]] bool agreesWithKey(const Values& v, std::size_t shape) noexcept {
  static_assert(std::has_unique_object_representations_v<DocumentKey>);
  const DocumentKey key = keyOf(v);
  const bool same = std::memcmp(&key, &kCommonKeys[shape % kCommonShapes], sizeof key) == 0;
  return (shape != kCommonShapes) == same;
}

// Writes any document that has no common shape at `out` and returns its
// end; it may write up to kCell bytes past it.
char* writeWalked(char* out, const Values& v) noexcept {
  const DocumentKey key = keyOf(v);
  DirectOut direct(v, out);
  ShapeWriter<DirectOut>(key, direct).write();
  return direct.end();
}

}  // namespace

std::size_t fittedDocumentRoom(const FittedBadge& b) noexcept {
  std::size_t room = kFixedRoom + kNumbers * kNumberText + 8 * b.idSuffix.size();
  // The bubble shape writes each text twice; the title goes in the title
  // element and in aria-label.
  const std::size_t copies = b.style.shape == Shape::bubble ? 2 : 1;
  room += copies * (textRoom(b.label.drawn) + textRoom(b.value.drawn));
  room += 2 * (textRoom(b.titleFirst) + textRoom(b.titleSecond));
  room += textRoom(b.record.font) + 3 * textRoom(b.labelFill.text) + 3 * textRoom(b.valueFill.text) +
          textRoom(b.labelTextFill.text) + textRoom(b.valueTextFill.text);
  for (const std::string& link : b.record.links) room += textRoom(link);
  if (b.logo) room += b.logo->mediaType.size() + svgtext::encodedSize(b.logo->bytes.size());
  return room;
}

void writeFittedDocument(const BadgeRecord& badge, std::string& out) {
  readFitted(badge, [&out](const FittedBadge& fitted) {
    const FittedGeometry g = fittedGeometry(fitted);
    const Values values(fitted, g);
    const std::size_t shape = commonShapeOf(values);
    assert(agreesWithKey(values, shape));
    if (shape != kCommonShapes) [[likely]]
      return kCommonWriters[shape](out, values);
    // Any other document is written on the stack when the longest it can
    // be fits, and copied once: a string sized for the longest document
    // first would be zero-filled, which costs more than writing it.
    const std::size_t room = fittedDocumentRoom(fitted);
    if (room + kCell <= kLocalRoom) {
      char local[kLocalRoom];
      const char* const end = writeWalked(local, values);
      assert(end <= local + room);
      out.assign(local, static_cast<std::size_t>(end - local));
      return;
    }
    out.resize(room + kCell);
    const char* const end = writeWalked(out.data(), values);
    assert(end <= out.data() + room);
    out.resize(static_cast<std::size_t>(end - out.data()));
  });
}

std::string fittedDocument(const BadgeRecord& badge) {
  std::string out;
  writeFittedDocument(badge, out);
  return out;
}

}  // namespace emblemwright::internal
