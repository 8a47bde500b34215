// toSvg: the element tree of a badge and its text.
//
// The tree's shape (its elements, their attributes in written order, the
// indentation) never depends on the badge's texts and numbers, only on
// whether the revision draws the shadow filter and whether there is an
// icon. So the tree is built and serialised once per shape, with a
// placeholder wherever a badge value goes, and each rendering writes that
// text with the badge's values in the placeholders' places, escaped as the
// serialiser escapes them. The bytes are those of serialising the tree built
// from the badge itself; building it at every call would cost some sixty
// allocations for one kilobyte of text. What differs between revisions is
// asked of traitsOf().
#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emblemwright/render.hpp"
#include "build_tree.hpp"
#include "geometry.hpp"
#include "icon.hpp"
#include "revision_traits.hpp"
#include "well_formed.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "emblemwright/svgtext/string_table.hpp"

namespace emblemwright {
namespace {

using svgtext::addChild;
using svgtext::childAt;
using svgtext::newXmlTree;
using svgtext::toXmlAttributes;
using svgtext::XmlNode;

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kShadowReference = "url(#drop_shadow)";

// Every badge-dependent text of a document, grouped by how it is written:
// numbers and fixed words as they are, colours and the font escaped as
// attribute values, label and value escaped as text runs, and the icon as
// the base64 text of its bytes.
enum Slot : std::uint8_t {
  kWidth, kHeight, kFontSize, kOpacity, kRadius, kDx, kDy, kLabelBoxWidth, kValueBoxX,
  kValueBoxWidth, kEndCapX, kLabelTextX, kValueTextX, kTextY, kLabelFilter, kValueFilter,
  kLabelColor, kValueColor, kLabelTextColor, kValueTextColor, kFont, kIconColor,  // attributes
  kLabel, kValue,                                                                 // text runs
  kIconData,
  kSlotCount
};

using Texts = std::array<std::string_view, kSlotCount>;

XmlNode element(std::string_view tag, std::initializer_list<svgtext::Attr> attributes) {
  return newXmlTree(tag, {}, toXmlAttributes(attributes));
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// The drop-shadow filter the texts may refer to; present whether or not a
// text uses it.
XmlNode shadowDefinitions(const Texts& t) {
  XmlNode defs = newXmlTree("defs", {}, svgtext::newStringTable(svgtext::TableMode::modeCaseSensitive));
  addChild(defs, element("filter", {{"id", "drop_shadow"}, {"x", "0"}, {"y", "0"},
                                    {"width", "200%"}, {"height", "200%"}}));
  const XmlNode& filter = childAt(defs, 0);
  addChild(filter, element("feOffset", {{"result", "offOut"}, {"in", "SourceAlpha"},
                                        {"dx", t[kDx]}, {"dy", t[kDy]}}));
  addChild(filter, element("feGaussianBlur",
                           {{"result", "blurOut"}, {"in", "offOut"}, {"stdDeviation", "1"}}));
  addChild(filter, element("feBlend", {{"in", "SourceGraphic"}, {"in2", "blurOut"}, {"mode", "normal"}}));
  return defs;
}

XmlNode textElement(std::string_view x, std::string_view y, std::string_view fill,
                    bool shadowFilters, std::string_view filter) {
  if (!shadowFilters) return element("text", {{"x", x}, {"y", y}, {"fill", fill}});
  return element("text", {{"x", x}, {"y", y}, {"fill", fill}, {"filter", filter}});
}

// The document tree of a badge whose texts are `t`.
XmlNode buildTree(const Texts& t, bool shadowFilters, bool icon) {
  const std::string labelStyle = concat({"fill:", t[kLabelColor]});
  const std::string valueStyle = concat({"fill:", t[kValueColor]});

  XmlNode defs = shadowFilters ? shadowDefinitions(t) : nullptr;
  XmlNode svg = element("svg", {{"xmlns", kSvgNamespace}, {"xmlns:xlink", kXlinkNamespace},
                                {"width", t[kWidth]}, {"height", t[kHeight]}});
  XmlNode maskGroup = element("g", {{"mask", "url(#gradient)"}});
  XmlNode textGroup = element("g", {{"font-family", t[kFont]}, {"font-size", t[kFontSize]},
                                    {"fill", t[kLabelColor]}});

  XmlNode gradient = element("linearGradient", {{"id", "gradient"}, {"x2", "0"}, {"y2", "100%"}});
  addChild(gradient, element("stop", {{"offset", "0"}, {"stop-color", "#bbb"}, {"stop-opacity", t[kOpacity]}}));
  addChild(gradient, element("stop", {{"offset", "1"}, {"stop-opacity", t[kOpacity]}}));

  addChild(maskGroup, element("rect", {{"x", "0"}, {"y", "0"}, {"width", t[kLabelBoxWidth]},
                                       {"height", t[kHeight]}, {"rx", t[kRadius]}, {"ry", t[kRadius]},
                                       {"style", labelStyle}}));
  addChild(maskGroup, element("rect", {{"x", t[kValueBoxX]}, {"y", "0"}, {"width", t[kValueBoxWidth]},
                                       {"height", t[kHeight]}, {"rx", "0"}, {"ry", "0"},
                                       {"style", valueStyle}}));
  addChild(maskGroup, element("rect", {{"x", t[kEndCapX]}, {"y", "0"}, {"width", t[kFontSize]},
                                       {"height", t[kHeight]}, {"rx", t[kRadius]}, {"ry", t[kRadius]},
                                       {"style", valueStyle}}));
  const std::string path = concat({"M0 0h", t[kWidth], "v", t[kHeight], "H0z"});
  addChild(maskGroup, element("path", {{"fill", "url(#gradient)"}, {"d", path}}));

  addChild(textGroup, textElement(t[kLabelTextX], t[kTextY], t[kLabelTextColor], shadowFilters,
                                  t[kLabelFilter]));
  addChild(textGroup, textElement(t[kValueTextX], t[kTextY], t[kValueTextColor], shadowFilters,
                                  t[kValueFilter]));
  addChild(childAt(textGroup, 0), svgtext::newText(t[kLabel]));
  addChild(childAt(textGroup, 1), svgtext::newText(t[kValue]));

  addChild(svg, std::move(gradient));
  if (defs) addChild(svg, std::move(defs));
  addChild(svg, std::move(maskGroup));
  addChild(svg, std::move(textGroup));
  if (icon) {
    internal::appendIconElement(svg, concat({internal::kDataUriPrefix, t[kIconData]}), t[kHeight],
                                t[kRadius], t[kIconColor]);
  }
  return svg;
}

// Copies are made in whole blocks of this size, so that the few bytes most
// pieces hold cost two moves and no call. Every buffer read or written that
// way has this many spare bytes after its end.
constexpr std::size_t kBlock = 16;

// Copies `text` to `out` block by block: reads up to kBlock - 1 bytes past
// its end and writes as far past `out + text.size()`.
inline char* putBlocks(char* out, std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); i += kBlock) std::memcpy(out + i, text.data() + i, kBlock);
  return out + text.size();
}

// The text of one document shape: fixed text with holes for the slots,
// as a list of pieces, each the fixed text before a hole and the hole's
// slot; the last piece has no hole (kSlotCount). A placeholder is the byte
// 0x01 and a byte naming its slot: the serialiser copies both unchanged,
// and no fixed text of the document holds 0x01.
class DocumentTemplate {
 public:
  struct Piece {
    std::string_view fixed;  // into fixed_
    Slot slot;
  };

  DocumentTemplate(bool shadowFilters, bool icon) {
    std::array<std::array<char, 2>, kSlotCount> placeholders{};
    Texts texts;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
      placeholders[i] = {kMark, static_cast<char>('A' + i)};
      texts[i] = std::string_view(placeholders[i].data(), 2);
    }
    const std::string text = svgtext::toText(buildTree(texts, shadowFilters, icon));
    std::vector<std::pair<std::size_t, Slot>> holes;  // where each fixed text ends
    fixed_.reserve(text.size() + kBlock);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == kMark) {
        holes.emplace_back(fixed_.size(), static_cast<Slot>(text[++i] - 'A'));
      } else {
        fixed_.push_back(text[i]);
      }
    }
    holes.emplace_back(fixed_.size(), kSlotCount);
    for (const auto& hole : holes) ++holeCount_[hole.second];
    fixedSize_ = fixed_.size();
    fixed_.append(kBlock, '\0');
    std::size_t begin = 0;
    for (const auto& [end, slot] : holes) {
      pieces_.push_back({std::string_view(fixed_).substr(begin, end - begin), slot});
      begin = end;
    }
  }
  DocumentTemplate(const DocumentTemplate&) = delete;
  DocumentTemplate& operator=(const DocumentTemplate&) = delete;

  const std::vector<Piece>& pieces() const noexcept { return pieces_; }
  std::size_t fixedSize() const noexcept { return fixedSize_; }
  // How many holes `slot` fills (kSlotCount: the end, once).
  std::size_t holeCount(std::size_t slot) const noexcept { return holeCount_[slot]; }

 private:
  static constexpr char kMark = '\x01';
  std::string fixed_;  // the pieces' fixed texts back to back, and kBlock spare bytes
  std::size_t fixedSize_ = 0;
  std::vector<Piece> pieces_;
  std::array<std::size_t, kSlotCount + 1> holeCount_{};
};

const DocumentTemplate& templateFor(bool shadowFilters, bool icon) {
  // Built on first use only: a program renders one shape.
  if (shadowFilters) {
    if (icon) {
      static const DocumentTemplate withShadowAndIcon(true, true);
      return withShadowAndIcon;
    }
    static const DocumentTemplate withShadow(true, false);
    return withShadow;
  }
  if (icon) {
    static const DocumentTemplate withIcon(false, true);
    return withIcon;
  }
  static const DocumentTemplate plain(false, false);
  return plain;
}

// The serialiser's two escape tables (attribute values keep the
// apostrophe); the golden documents hold the two in step. For each byte:
// the index of its entity (0: written as it is), and how many bytes longer
// that makes the text.
constexpr std::string_view kEntities[] = {{}, "&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
struct EscapeTable {
  std::array<std::uint8_t, 256> entity{};
  std::array<std::uint8_t, 256> extra{};
};
constexpr EscapeTable makeEscapes(bool inText) {
  EscapeTable table;
  const auto mark = [&table](char byte, std::uint8_t entity) {
    table.entity[static_cast<unsigned char>(byte)] = entity;
    table.extra[static_cast<unsigned char>(byte)] = static_cast<std::uint8_t>(kEntities[entity].size() - 1);
  };
  mark('<', 1);
  mark('>', 2);
  mark('&', 3);
  mark('"', 4);
  if (inText) mark('\'', 5);
  return table;
}
constexpr EscapeTable kAttrEscapes = makeEscapes(false);
constexpr EscapeTable kTextEscapes = makeEscapes(true);

std::size_t escapedSize(std::string_view text, const EscapeTable& escapes) noexcept {
  std::size_t size = text.size();
  for (char c : text) size += escapes.extra[static_cast<unsigned char>(c)];
  return size;
}

char* putEscaped(char* out, std::string_view text, const EscapeTable& escapes) noexcept {
  for (char c : text) {
    const std::uint8_t entity = escapes.entity[static_cast<unsigned char>(c)];
    if (entity == 0) {
      *out++ = c;
    } else {
      std::memcpy(out, kEntities[entity].data(), kEntities[entity].size());
      out += kEntities[entity].size();
    }
  }
  return out;
}

// Every slot's text as it is written, escapes made, back to back in one
// buffer with kBlock spare bytes after the last: on the stack unless the
// badge's texts are long. Each text is made once, though the colours and
// the height fill several holes. The icon's slot stays empty: its text goes
// straight into the document.
class SlotTexts {
 public:
  // `room`: at least the bytes the texts will take.
  explicit SlotTexts(std::size_t room) {
    if (room + kBlock > local_.size()) {
      large_.resize(room + kBlock);
      begin_ = end_ = large_.data();
    }
    record(kIconData, begin_, 0);
    record(kSlotCount, begin_, 0);
  }
  SlotTexts(const SlotTexts&) = delete;
  SlotTexts& operator=(const SlotTexts&) = delete;

  // The intToStr form (plain decimal, '-' for negatives) of `value`.
  void set(Slot slot, std::int64_t value) noexcept {
    char* const start = end_;
    end_ = std::to_chars(start, start + kMaxIntText, value).ptr;
    record(slot, start, static_cast<std::size_t>(end_ - start));
  }
  void set(Slot slot, std::string_view text) noexcept {
    if (!text.empty()) std::memcpy(end_, text.data(), text.size());
    record(slot, end_, text.size());
    end_ += text.size();
  }
  // `size`: escapedSize(text, escapes).
  void setEscaped(Slot slot, std::string_view text, std::size_t size, const EscapeTable& escapes) noexcept {
    if (size == text.size()) return set(slot, text);
    record(slot, end_, size);
    end_ = putEscaped(end_, text, escapes);
  }
  // After the last set: what block copies read past the last text.
  void finish() noexcept { std::memset(end_, 0, kBlock); }

  // kSlotCount, the end piece's "hole", gives the empty text.
  std::string_view operator[](std::size_t slot) const noexcept {
    return std::string_view(begin_ + start_[slot], size_[slot]);
  }

  // The size of `shape` filled with these texts, the icon's text left out.
  std::size_t writtenSize(const DocumentTemplate& shape) const noexcept {
    std::size_t size = shape.fixedSize();
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) size += shape.holeCount(slot) * size_[slot];
    return size;
  }

  static constexpr std::size_t kMaxIntText = 20;  // "-9223372036854775808"

 private:
  void record(Slot slot, const char* start, std::size_t size) noexcept {
    start_[slot] = static_cast<std::size_t>(start - begin_);
    size_[slot] = size;
  }

  // Left uninitialised on purpose: every slot is set before it is read, and
  // clearing them would cost as much as filling them.
  std::array<char, 512> local_;
  std::string large_;
  char* begin_ = local_.data();
  char* end_ = begin_;
  std::array<std::size_t, kSlotCount + 1> start_;
  std::array<std::size_t, kSlotCount + 1> size_;
};

// The record's own texts, escaped where they are written.
struct RecordText {
  Slot slot;
  std::string BadgeRecord::*field;
  const EscapeTable* escapes;
};
constexpr RecordText kRecordTexts[] = {
    {kLabelColor, &BadgeRecord::label_color, &kAttrEscapes},
    {kValueColor, &BadgeRecord::value_color, &kAttrEscapes},
    {kLabelTextColor, &BadgeRecord::label_text_color, &kAttrEscapes},
    {kValueTextColor, &BadgeRecord::value_text_color, &kAttrEscapes},
    {kFont, &BadgeRecord::font, &kAttrEscapes},
    {kIconColor, &BadgeRecord::image_color, &kAttrEscapes},
    {kLabel, &BadgeRecord::label, &kTextEscapes},
    {kValue, &BadgeRecord::value, &kTextEscapes},
};

using PieceIt = std::vector<DocumentTemplate::Piece>::const_iterator;

// Appends the pieces [first, last), each its fixed text and its slot's
// text, `size` bytes in all. The string grows once and is then written
// through a pointer.
void appendPieces(std::string& out, PieceIt first, PieceIt last, std::size_t size, const SlotTexts& slots) {
  const std::size_t start = out.size();
  out.resize(start + size + kBlock);
  char* p = out.data() + start;
  for (PieceIt piece = first; piece != last; ++piece) {
    p = putBlocks(p, piece->fixed);
    p = putBlocks(p, slots[piece->slot]);
  }
  assert(p == out.data() + start + size);
  out.resize(start + size);
}

}  // namespace

namespace internal {

std::string toSvgThroughTree(const Badge& badge, Revision revision) {
  const BadgeRecord& b = *badge;
  const RevisionTraits traits = traitsOf(revision);
  if (traits.wellFormedTexts && !hasWellFormedTexts(b)) return toSvgThroughTree(withWellFormedTexts(b), revision);
  const Geometry g = computeGeometry(b, revision);
  const bool icon = !b.image_path.empty();

  std::array<std::string, kSlotCount> owned;
  for (const auto& [slot, value] : {std::pair{kWidth, g.width}, {kHeight, g.height},
                                    {kFontSize, g.fontSize}, {kDx, b.dx}, {kDy, b.dy},
                                    {kLabelBoxWidth, g.labelBoxWidth}, {kValueBoxX, g.valueBoxX},
                                    {kValueBoxWidth, g.valueBoxWidth}, {kEndCapX, g.endCapX},
                                    {kLabelTextX, g.labelTextX}, {kValueTextX, g.valueTextX}}) {
    owned[slot] = svgtext::intToStr(value);
  }
  owned[kTextY] = svgtext::floatToStr(g.textY);
  owned[kOpacity] = g.opacity;
  owned[kRadius] = g.radiusText;
  owned[kLabelFilter] = b.label_shadow ? kShadowReference : std::string_view();
  owned[kValueFilter] = b.value_shadow ? kShadowReference : std::string_view();
  for (const RecordText& r : kRecordTexts) owned[r.slot] = b.*r.field;
  if (icon) owned[kIconData] = svgtext::encode(readIcon(b.image_path).view(), 75, "");

  Texts texts;
  for (std::size_t i = 0; i < kSlotCount; ++i) texts[i] = owned[i];
  return svgtext::toText(buildTree(texts, traits.shadowFilters, icon));
}

}  // namespace internal

std::string toSvg(const Badge& badge, Revision revision) {
  const BadgeRecord& b = *badge;
  const internal::RevisionTraits traits = internal::traitsOf(revision);
  if (traits.wellFormedTexts && !internal::hasWellFormedTexts(b)) return toSvg(internal::withWellFormedTexts(b), revision);
  const internal::Geometry g = internal::computeGeometry(b, revision);
  const bool icon = !b.image_path.empty();

  const std::string y = svgtext::floatToStr(g.textY);
  const std::string_view labelFilter = b.label_shadow ? kShadowReference : std::string_view();
  const std::string_view valueFilter = b.value_shadow ? kShadowReference : std::string_view();

  std::array<std::size_t, std::size(kRecordTexts)> escapedSizes;
  std::size_t room = 11 * SlotTexts::kMaxIntText + y.size() + g.opacity.size() + g.radiusText.size() +
                     labelFilter.size() + valueFilter.size();
  for (std::size_t i = 0; i < escapedSizes.size(); ++i) {
    const RecordText& r = kRecordTexts[i];
    escapedSizes[i] = escapedSize(b.*r.field, *r.escapes);
    room += escapedSizes[i];
  }

  SlotTexts slots(room);
  for (const auto& [slot, value] : {std::pair{kWidth, g.width}, {kHeight, g.height},
                                    {kFontSize, g.fontSize}, {kDx, b.dx}, {kDy, b.dy},
                                    {kLabelBoxWidth, g.labelBoxWidth}, {kValueBoxX, g.valueBoxX},
                                    {kValueBoxWidth, g.valueBoxWidth}, {kEndCapX, g.endCapX},
                                    {kLabelTextX, g.labelTextX}, {kValueTextX, g.valueTextX}}) {
    slots.set(slot, value);
  }
  slots.set(kTextY, y);
  slots.set(kOpacity, g.opacity);
  slots.set(kRadius, g.radiusText);
  slots.set(kLabelFilter, labelFilter);
  slots.set(kValueFilter, valueFilter);
  for (std::size_t i = 0; i < escapedSizes.size(); ++i) {
    const RecordText& r = kRecordTexts[i];
    slots.setEscaped(r.slot, b.*r.field, escapedSizes[i], *r.escapes);
  }
  slots.finish();

  const DocumentTemplate& shape = templateFor(traits.shadowFilters, icon);
  const std::size_t size = slots.writtenSize(shape);

  const std::vector<DocumentTemplate::Piece>& pieces = shape.pieces();
  std::string out;
  if (!icon) {
    appendPieces(out, pieces.begin(), pieces.end(), size, slots);
    return out;
  }

  // The icon is read after the geometry and before any text is made, as
  // the tree would have it. Its raw bytes live until its text is written,
  // straight into the document, between the fixed text before its hole and
  // the rest.
  const internal::FileBytes iconBytes = internal::readIcon(b.image_path);
  const std::size_t iconSize = (iconBytes.size + 2) / 3 * 4;
  out.reserve(size + iconSize + kBlock);
  const auto afterIcon = std::find_if(pieces.begin(), pieces.end(),
                                      [](const DocumentTemplate::Piece& p) { return p.slot == kIconData; }) + 1;
  std::size_t before = 0;
  for (auto piece = pieces.begin(); piece != afterIcon; ++piece) before += piece->fixed.size() + slots[piece->slot].size();
  appendPieces(out, pieces.begin(), afterIcon, before, slots);
  internal::addIconText(out, iconBytes);
  appendPieces(out, afterIcon, pieces.end(), size - before, slots);
  assert(out.size() == size + iconSize);
  return out;
}

}  // namespace emblemwright
