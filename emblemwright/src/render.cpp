// toSvg: a badge's document, written from its shape's fixed text with the
// badge's values in the holes.
//
// The shapes (shadow filters or not, icon or not) are serialised with
// placeholders at build time, from the same tree and serialiser as the
// reference path (shapes_generator.cpp), and arrive here as constexpr data:
// no process builds them, so the first rendering costs what every other
// does. A rendering takes the entry step (prepared_badge.hpp), writes each
// number of its geometry once, looks at each text of the record once for
// bytes to escape in the context the serialiser gave its holes, sizes the
// document exactly and then writes it in one pass into the caller's
// string: fixed text, hole text, fixed text. What differs between
// revisions is asked of traitsOf() and the geometry.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "emblemwright/render.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/escape.hpp"
#include "file_io.hpp"
#include "fitted_document.hpp"
#include "geometry.hpp"
#include "icon.hpp"
#include "null_badge.hpp"
#include "prepared_badge.hpp"
#include "revision_traits.hpp"
#include "slots.hpp"
#include "small_numbers.hpp"
#include "streamed_document.hpp"

namespace emblemwright {
namespace internal {
namespace {

// Hole texts are copied in whole blocks of this size, one or two, so that
// the few bytes most of them hold cost a move or two and no call, and no
// question about their length. What a block writes past its hole's text is
// written over by the fixed text after it; a document whose last holes are
// too near its end has room past it (Pieces::spareRoom).
constexpr std::size_t kBlock = 16;

struct ShapeHole {
  std::uint32_t offset;  // into the fixed text
  Slot slot;
};

struct DocumentShape {
  std::string_view fixed;
  std::span<const ShapeHole> holes;
};

#include "document_shapes.inc"

// Numbers and the baseline are written unescaped: no byte of their texts
// ("-0123456789", ".", "nan", "inf", "e+") is special in either context.
constexpr bool plainInBothContexts(std::string_view bytes) {
  for (char c : bytes) {
    if (svgtext::needsEscape(c, svgtext::Escape::attribute) ||
        svgtext::needsEscape(c, svgtext::Escape::text)) {
      return false;
    }
  }
  return true;
}
static_assert(plainInBothContexts("-0123456789.naife+"));
// The icon's base64 text goes in unescaped: its alphabet has no special
// byte in an attribute value, where the tree puts it.
static_assert(kSlotContext[kIconData] == svgtext::Escape::attribute);

// Per shape, how many holes each slot has, and the index of the icon's
// hole (the hole count when the shape has none).
struct ShapeFacts {
  std::array<std::uint8_t, kSlotCount> uses{};
  std::size_t iconHole = 0;
};
constexpr std::array<ShapeFacts, 4> kShapeFacts = [] {
  std::array<ShapeFacts, 4> facts{};
  for (std::size_t s = 0; s < facts.size(); ++s) {
    facts[s].iconHole = kShapes[s].holes.size();
    for (std::size_t i = 0; i < kShapes[s].holes.size(); ++i) {
      const Slot slot = kShapes[s].holes[i].slot;
      ++facts[s].uses[slot];
      if (slot == kIconData) facts[s].iconHole = i;
    }
  }
  return facts;
}();

// The slots whose texts are the library's own words (the style's radius
// and opacity, the shadow filter's reference), never a record's: they are
// copied without a look for bytes to escape.
constexpr bool isLibraryWord(std::size_t slot) noexcept {
  return slot == kOpacity || slot == kRadius || slot == kLabelFilter || slot == kValueFilter;
}
static_assert(plainInBothContexts(kRoundRadius) && plainInBothContexts(kSquareRadius) &&
              plainInBothContexts(kPlasticOpacity) && plainInBothContexts(kFlatOpacity) &&
              plainInBothContexts(kShadowReference));
// The default font is the font of nearly every badge: it is recognised by
// one comparison, which the compiler makes a few word compares, and written
// as the constant it is.
static_assert(plainInBothContexts(kDefaultFont));

// What goes into a shape's holes, each made or looked at once however many
// holes it fills, so that the document itself is then written in one pass.
// Numbers, the baseline, the library's words and the record's short texts
// are written into cells of their own, a short text checked for bytes to
// escape in the words that copy it, and every hole takes its text from
// there in whole blocks; the default font is recognised and written as the
// constant it is. A longer text, or one that needs escapes, stays in the
// record, looked at once for its escaped size, and is written at each of
// its holes. The icon's slot stays empty: its text goes straight into the
// document.
class HoleTexts {
 public:
  HoleTexts() = default;
  HoleTexts(const HoleTexts&) = delete;
  HoleTexts& operator=(const HoleTexts&) = delete;

  // Makes the texts of the slots shape `kShape` has.
  template <std::size_t kShape>
  void fill(const BadgeRecord& badge, const Geometry& g) noexcept {
    const SlotValues values = slotValues(badge, g);
    fillNumbers<kShape>(values, std::make_index_sequence<kNumberSlots>{});
    fillBaseline(values.textY);
    fillTexts<kShape>(values, std::make_index_sequence<kTextSlots>{});
    sizes_[kIconData] = 0;
  }

  // The size of `slot`'s text in the document, escapes included.
  std::size_t size(Slot slot) const noexcept { return sizes_[slot]; }

  // The most bytes a put of `slot` writes past the end it returns.
  static constexpr std::size_t overrunOf(Slot slot) noexcept {
    if (slot == kIconData) return 0;
    if (slot <= kTextY) return kCell - 1;  // a number's text has a digit at least
    if (isLibraryWord(slot)) return kCell;
    return kShortText;  // a record text in its cell; none where it is written as it is
  }

  // Writes the text of `kSlot` at `out`, and up to overrunOf(kSlot) bytes
  // past it.
  template <Slot kSlot>
  char* put(char* out) const noexcept {
    const std::size_t size = sizes_[kSlot];
    if constexpr (kSlot == kIconData) {
      return out;
    } else if constexpr (kSlot <= kTextY || isLibraryWord(kSlot)) {
      // Two blocks whatever the size: cheaper than asking.
      std::memcpy(out, cells_[kSlot], kBlock);
      std::memcpy(out + kBlock, cells_[kSlot] + kBlock, kBlock);
      return out + size;
    } else {
      if constexpr (kSlot == kFont) {
        if (defaultFont_) {
          std::memcpy(out, kDefaultFont.data(), kDefaultFont.size());
          return out + kDefaultFont.size();
        }
      }
      const Text& text = texts_[kSlot - kFirstText];
      if (text.inCell) {
        std::memcpy(out, cells_[kSlot], kBlock);
        return out + size;
      }
      // Escapes only ever lengthen a text.
      if (size == text.size) return svgtext::internal::copyInWords(out, {text.data, text.size});
      return svgtext::writeEscaped(out, {text.data, text.size}, kSlotContext[kSlot]);
    }
  }

 private:
  // Room for every number and baseline text, and for the library's words:
  // two blocks.
  static constexpr std::size_t kCell = 2 * kBlock;
  static_assert(svgtext::kMaxIntText <= kCell && svgtext::kMaxFloatText <= kCell &&
                kShadowReference.size() <= kCell);
  // The longest record text copied into a cell: one block.
  static constexpr std::size_t kShortText = kBlock;

  // A record text: copied into its cell, or left where the record holds it,
  // to be copied or escaped at each hole.
  struct Text {
    const char* data;
    std::size_t size;
    bool inCell;
  };

  // Plain members, left uninitialised on purpose: every one a shape reads
  // is written before, and clearing them would cost as much as filling them.
  char cells_[kIconData][kCell];
  std::size_t sizes_[kSlotCount];
  Text texts_[kTextSlots];
  bool defaultFont_;

  std::size_t written(std::size_t slot, const char* end) const noexcept {
    return static_cast<std::size_t>(end - cells_[slot]);
  }

  // The baseline is the one number in the float form, a conversion five
  // times a small integer's, and nearly every badge of a program has the
  // same (it follows from the font size and the height): each thread keeps
  // the last one's text.
  void fillBaseline(double value) noexcept {
    struct LastBaseline {
      std::uint64_t bits;
      std::size_t size;  // 0: none yet (every baseline text has a digit)
      char text[kCell];
    };
    static thread_local LastBaseline last{};
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (last.size == 0 || last.bits != bits) {
      last.size = static_cast<std::size_t>(svgtext::writeFloat(last.text, value) - last.text);
      last.bits = bits;
    }
    std::memcpy(cells_[kTextY], last.text, kCell);
    sizes_[kTextY] = last.size;
  }

  template <std::size_t kShape, std::size_t... kSlot>
  void fillNumbers(const SlotValues& values, std::index_sequence<kSlot...>) noexcept {
    (fillNumber<kShapeFacts[kShape].uses[kSlot] != 0, kSlot>(values.numbers[kSlot]), ...);
  }
  template <bool kUsed, std::size_t kSlot>
  void fillNumber(std::int64_t value) noexcept {
    if constexpr (kUsed) {
      if (static_cast<std::uint64_t>(value) < kSmallNumbers.size()) {
        const SmallNumber& small = kSmallNumbers[static_cast<std::size_t>(value)];
        std::memcpy(cells_[kSlot], &small, sizeof small);
        sizes_[kSlot] = small.size;
      } else {
        sizes_[kSlot] = written(kSlot, svgtext::writeInt(cells_[kSlot], value));
      }
    }
  }

  template <std::size_t kShape, std::size_t... kIndex>
  void fillTexts(const SlotValues& values, std::index_sequence<kIndex...>) noexcept {
    (fillText<kShapeFacts[kShape].uses[kFirstText + kIndex] != 0, kFirstText + kIndex>(values.texts[kIndex]),
     ...);
  }
  template <bool kUsed, std::size_t kSlot>
  void fillText(std::string_view text) noexcept {
    if constexpr (!kUsed) {
      return;
    } else if constexpr (isLibraryWord(kSlot)) {
      sizes_[kSlot] = written(kSlot, svgtext::internal::copyInWords(cells_[kSlot], text));
    } else {
      Text& at = texts_[kSlot - kFirstText];
      sizes_[kSlot] = text.size();
      if constexpr (kSlot == kFont) {
        defaultFont_ = text == kDefaultFont;
        if (defaultFont_) return;
      }
      if (text.size() <= kShortText && !svgtext::internal::copyShortChecked<kSlotContext[kSlot]>(cells_[kSlot], text)) {
        at = {cells_[kSlot], text.size(), true};
        return;
      }
      at = {text.data(), text.size(), false};
      sizes_[kSlot] = escapedSizeOf(text, kSlotContext[kSlot]);
    }
  }

  // Kept out of line: it is rarely called, and inlined its loop would cost
  // every call the registers it needs.
  [[gnu::noinline]] static std::size_t escapedSizeOf(std::string_view text, svgtext::Escape context) noexcept {
    return svgtext::escapedSize(text, context);
  }
};

// A shape is written as pieces: piece i below the hole count is the fixed
// text before hole i and the hole's text; the last piece is the fixed text
// after the last hole. Everything about a piece but its slot's text is
// known at compile time, so each fixed text is one copy of constant size.
template <std::size_t kShape>
struct Pieces {
  static constexpr const DocumentShape& shape = kShapes[kShape];
  static constexpr std::size_t kHoles = shape.holes.size();
  static constexpr std::size_t kCount = kHoles + 1;

  template <std::size_t kPiece>
  static constexpr std::size_t fixedBegin() noexcept {
    if constexpr (kPiece == 0) {
      return 0;
    } else {
      return shape.holes[kPiece - 1].offset;
    }
  }
  template <std::size_t kPiece>
  static constexpr std::size_t fixedEnd() noexcept {
    if constexpr (kPiece == kHoles) {
      return shape.fixed.size();
    } else {
      return shape.holes[kPiece].offset;
    }
  }

  template <std::size_t kPiece>
  static char* put(char* out, const HoleTexts& slots) noexcept {
    constexpr std::size_t begin = fixedBegin<kPiece>();
    constexpr std::size_t length = fixedEnd<kPiece>() - begin;
    std::memcpy(out, shape.fixed.data() + begin, length);
    out += length;
    if constexpr (kPiece < kHoles) out = slots.template put<shape.holes[kPiece].slot>(out);
    return out;
  }

  template <std::size_t kPiece>
  static std::size_t size(const HoleTexts& slots) noexcept {
    constexpr std::size_t length = fixedEnd<kPiece>() - fixedBegin<kPiece>();
    if constexpr (kPiece < kHoles) {
      return length + slots.size(shape.holes[kPiece].slot);
    } else {
      return length;
    }
  }

  template <std::size_t kFirst, std::size_t... kOffsets>
  static char* putRange(char* out, const HoleTexts& slots, std::index_sequence<kOffsets...>) noexcept {
    ((out = put<kFirst + kOffsets>(out, slots)), ...);
    return out;
  }
  template <std::size_t kFirst, std::size_t... kOffsets>
  static std::size_t sizeOfRange(const HoleTexts& slots, std::index_sequence<kOffsets...>) noexcept {
    return (std::size_t{0} + ... + size<kFirst + kOffsets>(slots));
  }

  // How far past its end the range of pieces [kFirst, kLast) writes at
  // most: what a hole's blocks write past its text and the fixed text after
  // it in the range does not cover. Known at compile time, and none for the
  // documents without an icon, so that their string is sized once.
  template <std::size_t kFirst, std::size_t kLast>
  static constexpr std::size_t spareRoom() noexcept {
    const std::size_t end = fixedEnd<kLast - 1>();
    std::size_t spare = 0;
    for (std::size_t piece = kFirst; piece < kLast && piece < kHoles; ++piece) {
      const std::size_t overrun = HoleTexts::overrunOf(shape.holes[piece].slot);
      const std::size_t room = end - shape.holes[piece].offset;
      if (overrun > room && overrun - room > spare) spare = overrun - room;
    }
    return spare;
  }

  // The head ends with the fixed text before the icon's hole; without an
  // icon it is the whole document and the tail is empty.
  static constexpr std::size_t kHeadEnd = kShapeFacts[kShape].iconHole < kHoles
                                              ? kShapeFacts[kShape].iconHole + 1
                                              : kCount;
  using Head = std::make_index_sequence<kHeadEnd>;
  using Tail = std::make_index_sequence<kCount - kHeadEnd>;
  static constexpr std::size_t kHeadSpare = spareRoom<0, kHeadEnd>();
  static constexpr std::size_t kTailSpare = kHeadEnd < kCount ? spareRoom<kHeadEnd, kCount>() : 0;

  static std::size_t headSize(const HoleTexts& slots) noexcept { return sizeOfRange<0>(slots, Head{}); }
  static std::size_t tailSize(const HoleTexts& slots) noexcept {
    return sizeOfRange<kHeadEnd>(slots, Tail{});
  }
  static char* putHead(char* out, const HoleTexts& slots) noexcept {
    return putRange<0>(out, slots, Head{});
  }
  static char* putTail(char* out, const HoleTexts& slots) noexcept {
    return putRange<kHeadEnd>(out, slots, Tail{});
  }
};

// Each shape's pieces behind plain function pointers, one row per shape.
struct ShapeWriter {
  void (*fill)(HoleTexts&, const BadgeRecord&, const Geometry&) noexcept;
  std::size_t (*headSize)(const HoleTexts&) noexcept;
  std::size_t (*tailSize)(const HoleTexts&) noexcept;
  char* (*putHead)(char*, const HoleTexts&) noexcept;
  char* (*putTail)(char*, const HoleTexts&) noexcept;
  std::size_t headSpare;
  std::size_t tailSpare;
};
template <std::size_t kShape>
constexpr ShapeWriter writerOf() {
  using P = Pieces<kShape>;
  return {[](HoleTexts& slots, const BadgeRecord& badge, const Geometry& g) noexcept {
            slots.fill<kShape>(badge, g);
          },
          &P::headSize, &P::tailSize, &P::putHead, &P::putTail, P::kHeadSpare, P::kTailSpare};
}
constexpr ShapeWriter kWriters[4] = {writerOf<0>(), writerOf<1>(), writerOf<2>(), writerOf<3>()};
// Without an icon, a document is sized once.
static_assert(kWriters[0].headSpare == 0 && kWriters[2].headSpare == 0);

// A prepared badge's document in the revisions' shapes, its hole texts
// made: the part before the icon's text (all of it without an icon) and
// the part after.
class ShapedDocument {
 public:
  explicit ShapedDocument(const PreparedBadge& prepared) noexcept
      : shape_(kWriters[(traitsOf(prepared.revision()).shadowFilters ? 2 : 0) +
                        (prepared.record().image_path.empty() ? 0 : 1)]) {
    shape_.fill(slots_, prepared.record(), prepared.geometry());
  }

  std::size_t headSize() const noexcept { return shape_.headSize(slots_); }
  std::size_t tailSize() const noexcept { return shape_.tailSize(slots_); }
  // Each writes up to headSpare() or tailSpare() bytes past the end it
  // returns.
  char* putHead(char* out) const noexcept { return shape_.putHead(out, slots_); }
  char* putTail(char* out) const noexcept { return shape_.putTail(out, slots_); }
  std::size_t headSpare() const noexcept { return shape_.headSpare; }
  std::size_t tailSpare() const noexcept { return shape_.tailSpare; }

 private:
  const ShapeWriter& shape_;
  HoleTexts slots_;
};

// Makes `out` the `size` bytes that `put` writes at its start, returning
// their end, and up to `spare` bytes past it. The resize zero-fills only
// what out did not hold yet, and the room past the end, where there must
// be some, is cut off again. Capacity is kept, so a string that held a
// document as large takes the next one without allocating.
template <class Put>
void replaceContents(std::string& out, std::size_t size, std::size_t spare, Put put) {
  out.resize(size + spare);
  [[maybe_unused]] const char* const end = put(out.data());
  assert(end == out.data() + size);
  if (spare != 0) out.resize(size);
}

// Writes the icon's base64 text to a sink piece by piece, the document's
// head first when the first piece arrives, so that a file that cannot be
// opened leaves the sink untouched.
class IconStream final : public DocumentSink {
 public:
  static constexpr std::size_t kPiece = 768 << 10;  // whole 3-byte groups: the pieces join
  static_assert(kPiece % 3 == 0);

  IconStream(DocumentSink& sink, std::string_view head)
      : sink_(sink),
        head_(head),
        text_(std::make_unique_for_overwrite<char[]>(svgtext::encodedSize(kPiece))) {}

  void write(std::string_view piece) override {
    if (!headWritten_) {
      sink_.write(head_);
      headWritten_ = true;
    }
    const char* const end = svgtext::writeEncoded(text_.get(), piece);
    if (end != text_.get()) sink_.write({text_.get(), static_cast<std::size_t>(end - text_.get())});
  }

 private:
  DocumentSink& sink_;
  std::string_view head_;
  std::unique_ptr<char[]> text_;
  bool headWritten_ = false;
};

// The revisions' writer: the text before the icon's hole, the icon's base64
// text straight from the file's bytes (so they are the only other copy
// held), the rest.
void writeDocument(const PreparedBadge& prepared, std::string& out) {
  const ShapedDocument document(prepared);
  const std::string& iconPath = prepared.record().image_path;
  if (iconPath.empty()) {
    replaceContents(out, document.headSize(), document.headSpare(),
                    [&](char* p) { return document.putHead(p); });
    return;
  }
  const FileBytes icon = readIcon(iconPath);
  const std::size_t size = document.headSize() + svgtext::encodedSize(icon.size) + document.tailSize();
  // The head's blocks reach at most into the icon's text or the tail, which
  // are written after them.
  replaceContents(out, size, std::max(document.headSpare(), document.tailSpare()), [&](char* p) {
    return document.putTail(svgtext::writeEncoded(document.putHead(p), icon.view()));
  });
}

}  // namespace
}  // namespace internal

std::string toSvg(const Badge& badge, Revision revision) {
  std::string out;
  toSvg(badge, revision, out);
  return out;
}

void toSvg(const Badge& badge, Revision revision, std::string& out) {
  // The fitted layout has a writer and an entry step of its own
  // (fitted_document.cpp, fitted_badge.hpp).
  if (internal::traitsOf(revision).layout == internal::Layout::fitted) {
    return internal::writeFittedDocument(internal::recordOf(badge, "toSvg"), out);
  }
  internal::writeDocument(internal::PreparedBadge(badge, revision, "toSvg"), out);
}

void toSvg(const Badge& badge, Revision revision, DocumentSink& sink) {
  internal::StreamedDocument(badge, revision).writeTo(sink);
}

namespace internal {

StreamedDocument::StreamedDocument(const Badge& badge, Revision revision) {
  // A fitted document holds its logo whole (logos are small), so it is
  // streamed as one piece.
  if (traitsOf(revision).layout == Layout::fitted) {
    writeFittedDocument(recordOf(badge, "toSvg"), head_);
    return;
  }
  const PreparedBadge prepared(badge, revision, "toSvg");
  const ShapedDocument document(prepared);
  replaceContents(head_, document.headSize(), document.headSpare(),
                  [&](char* p) { return document.putHead(p); });
  const std::string& iconPath = prepared.record().image_path;
  if (iconPath.empty()) return;
  replaceContents(tail_, document.tailSize(), document.tailSpare(),
                  [&](char* p) { return document.putTail(p); });
  icon_ = openIcon(iconPath);
  hasIcon_ = true;
}

void StreamedDocument::writeTo(DocumentSink& sink) {
  if (!hasIcon_) return sink.write(head_);
  {
    const auto buffer = std::make_unique_for_overwrite<char[]>(IconStream::kPiece);
    IconStream icon(sink, head_);
    platform::readInPieces(icon_, {buffer.get(), IconStream::kPiece}, icon);
  }
  icon_.close();
  sink.write(tail_);
}

}  // namespace internal

}  // namespace emblemwright
