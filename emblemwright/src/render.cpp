// toSvg: a badge's document, written from its shape's fixed text with the
// badge's values in the holes.
//
// The shapes (shadow filters or not, icon or not) are serialised with
// placeholders at build time, from the same tree and serialiser as the
// reference path (shapes_generator.cpp), and arrive here as constexpr data:
// no process builds them, so the first rendering costs what every other
// does. A rendering computes the geometry, writes each slot's text once,
// escaped for the context the serialiser gave its holes, sizes the
// document exactly and copies fixed text and slot texts into it. What
// differs between revisions is asked of traitsOf() and the geometry.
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
#include "revision_traits.hpp"
#include "slots.hpp"
#include "streamed_document.hpp"
#include "well_formed.hpp"

namespace emblemwright {
namespace internal {
namespace {

// Copies are made in whole blocks of this size, so that the few bytes most
// pieces hold cost two moves and no call. Every buffer read or written that
// way has this many spare bytes after its end.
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

// Per shape, which slots have a hole, and the index of the icon's hole (the
// hole count when the shape has none).
struct ShapeFacts {
  std::array<bool, kSlotCount> used{};
  std::size_t iconHole = 0;
};
constexpr std::array<ShapeFacts, 4> kShapeFacts = [] {
  std::array<ShapeFacts, 4> facts{};
  for (std::size_t s = 0; s < facts.size(); ++s) {
    facts[s].iconHole = kShapes[s].holes.size();
    for (std::size_t i = 0; i < kShapes[s].holes.size(); ++i) {
      const Slot slot = kShapes[s].holes[i].slot;
      facts[s].used[slot] = true;
      if (slot == kIconData) facts[s].iconHole = i;
    }
  }
  return facts;
}();

// Every slot's text as it is written, escapes made, back to back in one
// buffer with kBlock spare bytes: on the stack unless the badge's texts are
// long. Each text is made once, though the colours and the height fill
// several holes, and only for the slots the shape has (revisions without
// the shadow filter have no offsets and no filter attributes). The icon's
// slot stays empty: its text goes straight into the document.
class WrittenSlots {
 public:
  WrittenSlots() = default;
  WrittenSlots(const WrittenSlots&) = delete;
  WrittenSlots& operator=(const WrittenSlots&) = delete;

  // Writes the texts of the slots shape `kShape` has.
  template <std::size_t kShape>
  void fill(const SlotValues& values) {
    // Room for the longest texts the values can make: every byte of a text
    // at most kMaxEntity bytes once escaped. Sizing for the worst case lets
    // each text be escaped as it is copied, in one pass.
    const std::size_t room = kNumberSlots * svgtext::kMaxIntText + svgtext::kMaxFloatText + kBlock +
                             textRoom<kShape>(values, std::make_index_sequence<kTextSlots>{});
    char* p = local_;
    if (room > sizeof local_) {
      large_ = std::make_unique_for_overwrite<char[]>(room);
      p = large_.get();
    }
    p = writeNumbers<kShape>(p, values, std::make_index_sequence<kNumberSlots>{});
    char* const baselineEnd = svgtext::writeFloat(p, values.textY);
    texts_[kTextY] = {p, static_cast<std::size_t>(baselineEnd - p)};
    p = baselineEnd;
    p = writeTexts<kShape>(p, values, std::make_index_sequence<kTextSlots>{});
    std::memset(p, 0, kBlock);  // what block copies read past the last text
    texts_[kIconData] = {p, 0};
  }

  std::size_t size(Slot slot) const noexcept { return texts_[slot].size; }

  // Copies the text of `slot` in whole blocks: reads up to kBlock - 1 bytes
  // past its end and writes as far past `out + size(slot)`.
  char* put(char* out, Slot slot) const noexcept {
    const Text text = texts_[slot];
    // Most texts fit one block: it is copied before anything is asked.
    std::memcpy(out, text.data, kBlock);
    for (std::size_t i = kBlock; i < text.size; i += kBlock) std::memcpy(out + i, text.data + i, kBlock);
    return out + text.size;
  }

 private:
  // Plain members, left uninitialised on purpose: every one a shape reads
  // is written before, and clearing them would cost as much as filling them.
  struct Text {
    const char* data;
    std::size_t size;
  };
  char local_[2048];
  std::unique_ptr<char[]> large_;
  Text texts_[kSlotCount];

  template <std::size_t kShape, std::size_t... kIndex>
  static std::size_t textRoom(const SlotValues& values, std::index_sequence<kIndex...>) noexcept {
    constexpr const std::array<bool, kSlotCount>& used = kShapeFacts[kShape].used;
    return (std::size_t{0} + ... +
            (used[kFirstText + kIndex] ? values.texts[kIndex].size() * svgtext::kMaxEntity : 0));
  }

  template <std::size_t kShape, std::size_t... kSlot>
  char* writeNumbers(char* p, const SlotValues& values, std::index_sequence<kSlot...>) noexcept {
    ((p = writeNumber<kShapeFacts[kShape].used[kSlot], kSlot>(p, values.numbers[kSlot])), ...);
    return p;
  }
  template <bool kUsed, std::size_t kSlot>
  char* writeNumber(char* p, std::int64_t value) noexcept {
    if constexpr (!kUsed) return p;
    char* const end = svgtext::writeInt(p, value);
    texts_[kSlot] = {p, static_cast<std::size_t>(end - p)};
    return end;
  }

  // The record's texts, each escaped for its slot's context, which is known
  // at compile time.
  template <std::size_t kShape, std::size_t... kIndex>
  char* writeTexts(char* p, const SlotValues& values, std::index_sequence<kIndex...>) noexcept {
    ((p = writeText<kShapeFacts[kShape].used[kFirstText + kIndex], kFirstText + kIndex>(
          p, values.texts[kIndex])),
     ...);
    return p;
  }
  template <bool kUsed, std::size_t kSlot>
  char* writeText(char* p, std::string_view text) noexcept {
    if constexpr (!kUsed) return p;
    char* const end = svgtext::writeEscaped(p, text, kSlotContext[kSlot]);
    texts_[kSlot] = {p, static_cast<std::size_t>(end - p)};
    return end;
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
  static char* put(char* out, const WrittenSlots& slots) noexcept {
    constexpr std::size_t begin = fixedBegin<kPiece>();
    constexpr std::size_t length = fixedEnd<kPiece>() - begin;
    std::memcpy(out, shape.fixed.data() + begin, length);
    out += length;
    if constexpr (kPiece < kHoles) out = slots.put(out, shape.holes[kPiece].slot);
    return out;
  }

  template <std::size_t kPiece>
  static std::size_t size(const WrittenSlots& slots) noexcept {
    constexpr std::size_t length = fixedEnd<kPiece>() - fixedBegin<kPiece>();
    if constexpr (kPiece < kHoles) {
      return length + slots.size(shape.holes[kPiece].slot);
    } else {
      return length;
    }
  }

  template <std::size_t kFirst, std::size_t... kOffsets>
  static char* putRange(char* out, const WrittenSlots& slots, std::index_sequence<kOffsets...>) noexcept {
    ((out = put<kFirst + kOffsets>(out, slots)), ...);
    return out;
  }
  template <std::size_t kFirst, std::size_t... kOffsets>
  static std::size_t sizeOfRange(const WrittenSlots& slots, std::index_sequence<kOffsets...>) noexcept {
    return (std::size_t{0} + ... + size<kFirst + kOffsets>(slots));
  }

  // The head ends with the fixed text before the icon's hole; without an
  // icon it is the whole document and the tail is empty.
  static constexpr std::size_t kHeadEnd = kShapeFacts[kShape].iconHole < kHoles
                                              ? kShapeFacts[kShape].iconHole + 1
                                              : kCount;
  using Head = std::make_index_sequence<kHeadEnd>;
  using Tail = std::make_index_sequence<kCount - kHeadEnd>;

  static std::size_t headSize(const WrittenSlots& slots) noexcept { return sizeOfRange<0>(slots, Head{}); }
  static std::size_t tailSize(const WrittenSlots& slots) noexcept {
    return sizeOfRange<kHeadEnd>(slots, Tail{});
  }
  static char* putHead(char* out, const WrittenSlots& slots) noexcept {
    return putRange<0>(out, slots, Head{});
  }
  static char* putTail(char* out, const WrittenSlots& slots) noexcept {
    return putRange<kHeadEnd>(out, slots, Tail{});
  }
};

// Each shape's pieces behind plain function pointers, one row per shape.
struct ShapeWriter {
  void (*fill)(WrittenSlots&, const SlotValues&);
  std::size_t (*headSize)(const WrittenSlots&) noexcept;
  std::size_t (*tailSize)(const WrittenSlots&) noexcept;
  char* (*putHead)(char*, const WrittenSlots&) noexcept;
  char* (*putTail)(char*, const WrittenSlots&) noexcept;
};
template <std::size_t kShape>
constexpr ShapeWriter writerOf() {
  using P = Pieces<kShape>;
  return {[](WrittenSlots& slots, const SlotValues& values) { slots.fill<kShape>(values); }, &P::headSize,
          &P::tailSize, &P::putHead, &P::putTail};
}
constexpr ShapeWriter kWriters[4] = {writerOf<0>(), writerOf<1>(), writerOf<2>(), writerOf<3>()};

const ShapeWriter& writerFor(const BadgeRecord& badge, Revision revision) noexcept {
  return kWriters[(traitsOf(revision).shadowFilters ? 2 : 0) + (badge.image_path.empty() ? 0 : 1)];
}

// Writes the icon's base64 text to a sink piece by piece, the document's
// head first when the first piece arrives, so that a file that cannot be
// opened leaves the sink untouched.
class IconStream final : public PieceSink {
 public:
  static constexpr std::size_t kPiece = 768 << 10;  // whole 3-byte groups: the pieces join
  static_assert(kPiece % 3 == 0);

  IconStream(DocumentSink& sink, std::string_view head)
      : sink_(sink),
        head_(head),
        text_(std::make_unique_for_overwrite<char[]>(svgtext::encodedSize(kPiece))) {}

  void take(std::string_view piece) override {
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

}  // namespace
}  // namespace internal

std::string toSvg(const Badge& badge, Revision revision) {
  const BadgeRecord& b = internal::recordOf(badge, "toSvg");
  // The fitted layout has a writer of its own (fitted_document.cpp).
  if (internal::traitsOf(revision).layout == internal::Layout::fitted) return internal::fittedDocument(b);
  if (internal::traitsOf(revision).wellFormedTexts && !internal::hasWellFormedTexts(b)) {
    return toSvg(internal::withWellFormedTexts(b), revision);
  }
  const internal::Geometry g = internal::computeGeometry(b, revision);
  const internal::ShapeWriter& shape = internal::writerFor(b, revision);
  internal::WrittenSlots slots;
  shape.fill(slots, internal::slotValues(b, g));

  std::string out;
  if (b.image_path.empty()) {
    const std::size_t size = shape.headSize(slots);
    out.resize(size + internal::kBlock);
    [[maybe_unused]] const char* end = shape.putHead(out.data(), slots);
    assert(end == out.data() + size);
    out.resize(size);
    return out;
  }

  // The icon's text goes straight into the document, between the fixed
  // text before its hole and the rest, so the file's bytes are the only
  // other copy held.
  const internal::FileBytes icon = internal::readIcon(b.image_path);
  const std::size_t size = shape.headSize(slots) + svgtext::encodedSize(icon.size) + shape.tailSize(slots);
  out.resize(size + internal::kBlock);
  char* p = shape.putHead(out.data(), slots);
  p = svgtext::writeEncoded(p, icon.view());
  [[maybe_unused]] const char* end = shape.putTail(p, slots);
  assert(end == out.data() + size);
  out.resize(size);
  return out;
}

void toSvg(const Badge& badge, Revision revision, DocumentSink& sink) {
  internal::StreamedDocument(badge, revision).writeTo(sink);
}

namespace internal {

StreamedDocument::StreamedDocument(const Badge& badge, Revision revision) {
  prepare(recordOf(badge, "toSvg"), revision);
}

void StreamedDocument::prepare(const BadgeRecord& b, Revision revision) {
  // A fitted document holds its logo whole (logos are small), so it is
  // streamed as one piece.
  if (traitsOf(revision).layout == Layout::fitted) return writeFittedDocument(b, head_);
  if (traitsOf(revision).wellFormedTexts && !hasWellFormedTexts(b)) {
    return prepare(*withWellFormedTexts(b), revision);
  }
  const Geometry g = computeGeometry(b, revision);
  const ShapeWriter& shape = writerFor(b, revision);
  WrittenSlots slots;
  shape.fill(slots, slotValues(b, g));

  head_.assign(shape.headSize(slots) + kBlock, '\0');
  head_.resize(static_cast<std::size_t>(shape.putHead(head_.data(), slots) - head_.data()));
  if (b.image_path.empty()) return;
  tail_.assign(shape.tailSize(slots) + kBlock, '\0');
  tail_.resize(static_cast<std::size_t>(shape.putTail(tail_.data(), slots) - tail_.data()));
  icon_ = openIcon(b.image_path);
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
