// The fitted document's one-pass writer. The string is sized once for the
// longest document the badge can make (every number at its longest, every
// text of the record at its worst escape), written through a pointer, and
// cut to length. Fixed text is copied as literals of known size, numbers
// are written where they go, and only the record's texts pass through the
// escaper; the id suffix (checked to be letters, digits, '-', '_', '.')
// and the logo's base64 text need none.
//
// The order of elements and attributes here is the document's format: the
// reference tree (fitted_reference.cpp) builds the same elements in the
// same order, and the tests compare the two byte for byte.
#include "fitted_document.hpp"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/escape.hpp"
#include "fitted_badge.hpp"
#include "fitted_geometry.hpp"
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
  if (milli >= 1000 * kSmallNumbers.size()) [[unlikely]] return svgtext::writeThousandths(out, value);
  const auto whole = static_cast<unsigned>(milli / 1000), fraction = static_cast<unsigned>(milli % 1000);
  out = writeNumber(out, whole);
  if (fraction == 0) return out;
  if (fraction == 500) {
    std::memcpy(out, ".5", 2);
    return out + 2;
  }
  return svgtext::writeFraction(out, fraction);
}

// A position in the document being written. Each writing step keeps one
// of its own on the stack and works through the functions above, so that
// the position stays in a register.
class Writer {
 public:
  explicit Writer(char* out) noexcept : p_(out) {}
  char* end() const noexcept { return p_; }

  template <std::size_t N>
  void put(const char (&literal)[N]) noexcept {
    std::memcpy(p_, literal, N - 1);
    p_ += N - 1;
  }
  void raw(std::string_view bytes) noexcept { p_ = writeRaw(p_, bytes); }
  void number(std::int64_t value) noexcept { p_ = writeNumber(p_, value); }
  void milli(std::int64_t value) noexcept { p_ = writeMilli(p_, value); }
  void attribute(std::string_view text) noexcept { p_ = svgtext::writeEscaped(p_, text, Escape::attribute); }
  // A colour: the layout's own are copied, the record's escaped.
  void fill(const Fill& fill) noexcept {
    p_ = fill.own ? writeRaw(p_, fill.text) : svgtext::writeEscaped(p_, fill.text, Escape::attribute);
  }
  void text(std::string_view text) noexcept { p_ = svgtext::writeEscaped(p_, text, Escape::text); }
  void base64(std::string_view bytes) noexcept { p_ = svgtext::writeEncoded(p_, bytes); }

 private:
  char* p_;
};

// The steps take and return the position rather than share a Writer: a
// member written through `char*` would have to be stored and read back
// around every byte copied, since such a write may alias anything.
class Document {
 public:
  Document(const FittedBadge& badge, const FittedGeometry& g) noexcept
      : b_(badge), g_(g), bubble_(badge.style.shape == Shape::bubble) {}

  char* write(char* out) noexcept {
    out = start(out);
    out = bubble_ ? bubbleShapes(out) : joinedShapes(out);
    out = logo(out);
    out = texts(out);
    out = links(out);
    Writer w(out);
    w.put("</svg>");
    return w.end();
  }

 private:
  const FittedBadge& b_;
  const FittedGeometry& g_;
  bool bubble_;
  // The title's pieces as written in the title element, escaped as a text
  // run: a drawn text that is the same text is copied from there.
  std::string_view firstWritten_, secondWritten_;

  void id(Writer& w, const char (&prefix)[2]) const noexcept {
    w.put(prefix);
    w.raw(b_.idSuffix);
  }

  void title(Writer& w, bool asAttribute) noexcept {
    const auto piece = [&](std::string_view text, std::string_view& written) {
      if (asAttribute) return w.attribute(text);
      const char* const begin = w.end();
      w.text(text);
      written = {begin, static_cast<std::size_t>(w.end() - begin)};
    };
    piece(b_.titleFirst, firstWritten_);
    if (b_.titleSecond.empty()) return;
    w.put(": ");
    piece(b_.titleSecond, secondWritten_);
  }

  // `content` as a text run; `written`, when not empty, is that run as
  // written already.
  void textRun(Writer& w, std::string_view content, std::string_view written) const noexcept {
    const auto same = [&](std::string_view piece) {
      return piece.data() == content.data() && piece.size() == content.size();
    };
    if (!written.empty()) return w.raw(written);
    if (same(b_.titleFirst)) return w.raw(firstWritten_);
    if (same(b_.titleSecond)) return w.raw(secondWritten_);
    w.text(content);
  }

  char* start(char* out) noexcept {
    Writer w(out);
    const FittedBadge& b = b_;
    w.put("<svg xmlns=\"http://www.w3.org/2000/svg\"");
    if (b.logo || !b.record.links.empty()) w.put(" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    w.put(" width=\"");
    w.number(g_.width);
    w.put("\" height=\"");
    w.number(g_.height);
    if (b.record.aria) {
      w.put("\" role=\"img\" aria-label=\"");
      title(w, true);
    }
    w.put("\"><title>");
    title(w, false);
    w.put("</title>");
    return w.end();
  }

  void gradient(Writer& w) const noexcept {
    w.put("<linearGradient id=\"");
    id(w, "s");
    w.put("\" x2=\"0\" y2=\"100%\">");
    switch (b_.style.overlay) {
      case Overlay::none: break;
      case Overlay::sheen:
        w.put(
            "<stop offset=\"0\" stop-color=\"#bbb\" stop-opacity=\".1\"/><stop offset=\"1\" "
            "stop-opacity=\".1\"/>");
        break;
      case Overlay::gloss:
        w.put(
            "<stop offset=\"0\" stop-color=\"#fff\" stop-opacity=\".7\"/><stop offset=\".1\" "
            "stop-color=\"#aaa\" "
            "stop-opacity=\".1\"/><stop offset=\".9\" stop-opacity=\".3\"/><stop offset=\"1\" "
            "stop-opacity=\".5\"/>");
        break;
      case Overlay::bubble:
        w.put("<stop offset=\"0\" stop-color=\"#fcfcfc\"/><stop offset=\"1\" stop-color=\"#e3e3e3\"/>");
        break;
    }
    w.put("</linearGradient>");
  }

  void shadowFilter(Writer& w) const noexcept {
    w.put("<filter id=\"");
    id(w, "d");
    w.put("\" x=\"0\" y=\"0\" width=\"200%\" height=\"200%\"><feOffset in=\"SourceAlpha\" dx=\"");
    w.number(b_.record.dx);
    w.put("\" dy=\"");
    w.number(b_.record.dy);
    w.put(
        "\" result=\"o\"/><feGaussianBlur in=\"o\" stdDeviation=\"1\" result=\"b\"/><feBlend "
        "in=\"SourceGraphic\" "
        "in2=\"b\"/></filter>");
  }

  // The full-size rect the overlay and the links draw: width and height.
  void wholeSize(Writer& w) const noexcept {
    w.put(" width=\"");
    w.number(g_.width);
    w.put("\" height=\"");
    w.number(g_.height);
    w.put("\"");
  }

  char* joinedShapes(char* out) const noexcept {
    Writer w(out);
    const FittedBadge& b = b_;
    const FittedGeometry& g = g_;
    const bool overlay = b.style.overlay != Overlay::none;
    if (overlay) gradient(w);
    const bool clipped = b.style.radius > 0;
    if (clipped) {
      w.put("<clipPath id=\"");
      id(w, "r");
      w.put("\"><rect");
      wholeSize(w);
      w.put(" rx=\"");
      w.number(b.style.radius);
      w.put("\"/></clipPath>");
    }
    if (b.labelShadow || b.valueShadow) shadowFilter(w);
    if (clipped) {
      w.put("<g clip-path=\"url(#");
      id(w, "r");
      w.put(")\">");
    } else if (b.style.crispEdges) {
      w.put("<g shape-rendering=\"crispEdges\">");
    } else {
      w.put("<g>");
    }
    if (g.label.drawn) {
      w.put("<rect width=\"");
      w.number(g.label.width);
      w.put("\" height=\"");
      w.number(g.height);
      w.put("\" fill=\"");
      w.fill(b.labelFill);
      w.put("\"/>");
    }
    if (g.value.drawn) {
      w.put("<rect x=\"");
      w.number(g.value.x);
      w.put("\" width=\"");
      w.number(g.value.width);
      w.put("\" height=\"");
      w.number(g.height);
      w.put("\" fill=\"");
      w.fill(b.valueFill);
      w.put("\"/>");
    }
    if (overlay) {
      w.put("<rect");
      wholeSize(w);
      w.put(" fill=\"url(#");
      id(w, "s");
      w.put(")\"/>");
    }
    w.put("</g>");
    return w.end();
  }

  // A box of the bubble shape: half a unit in, one unit less high, rounded.
  char* bubbleBox(char* out, const FittedPart& part, const Fill& fill, bool overlay) const noexcept {
    Writer w(out);
    w.put("<rect x=\"");
    w.milli(part.boxX);
    w.put("\" y=\"0.5\" width=\"");
    w.number(part.width);
    w.put("\" height=\"");
    w.number(g_.boxHeight);
    w.put("\" rx=\"");
    w.number(b_.style.radius);
    w.put("\" fill=\"");
    if (overlay) {
      w.put("url(#");
      id(w, "s");
      w.put(")");
    } else {
      w.fill(fill);
    }
    w.put("\"/>");
    return w.end();
  }

  char* bubbleShapes(char* out) const noexcept {
    Writer w(out);
    const FittedBadge& b = b_;
    const FittedGeometry& g = g_;
    gradient(w);
    w.put("<g stroke=\"#d5d5d5\">");
    if (g.label.drawn) {
      w = Writer(bubbleBox(w.end(), g.label, {}, true));
    }
    if (g.value.drawn) {
      w = Writer(bubbleBox(w.end(), g.value, b.valueFill, false));
      if (g.label.drawn) {
        // The pointer: a notch over the bubble's border, then the triangle.
        w.put("<rect x=\"");
        w.number(g.value.x);
        w.put("\" y=\"");
        w.milli(g.notchY);
        w.put("\" width=\"0.5\" height=\"5\" stroke=\"");
        w.fill(b.valueFill);
        w.put("\"/><path d=\"M");
        w.milli(g.value.boxX);
        w.put(" ");
        w.milli(g.pointerY);
        w.put("l-3 3v1l3 3\" fill=\"");
        w.fill(b.valueFill);
        w.put("\"/>");
      }
    }
    w.put("</g>");
    return w.end();
  }

  char* logo(char* out) const noexcept {
    if (!b_.logo) return out;
    Writer w(out);
    const FittedGeometry& g = g_;
    w.put("<image x=\"");
    w.milli(g.logoX);
    w.put("\" y=\"");
    w.milli(g.logoY);
    w.put("\" width=\"");
    w.number(g.logoWidth);
    w.put("\" height=\"");
    w.number(g.logoHeight);
    w.put("\" xlink:href=\"data:");
    w.raw(b_.logo->mediaType);
    w.put(";base64,");
    w.base64(b_.logo->bytes);
    w.put("\"/>");
    return w.end();
  }

  // Writes a text element (with no fill of its own when `fill` is null:
  // the group's); `run` is its text run as written, when that is known
  // already, and becomes it.
  char* textElement(char* out, std::int64_t x, std::int64_t y, const Fill* fill, Face face, bool shadow,
                    std::string_view content, std::string_view& run) const noexcept {
    Writer w(out);
    w.put("<text x=\"");
    w.milli(x);
    w.put("\" y=\"");
    w.milli(y);
    if (fill != nullptr) {
      w.put("\" fill=\"");
      w.fill(*fill);
    }
    if (face == Face::bold) w.put("\" font-weight=\"bold");
    if (shadow) {
      w.put("\" filter=\"url(#");
      id(w, "d");
      w.put(")");
    }
    w.put("\">");
    const char* const begin = w.end();
    textRun(w, content, run);
    run = {begin, static_cast<std::size_t>(w.end() - begin)};
    w.put("</text>");
    return w.end();
  }

  char* part(char* out, const FittedPart& part, const FittedText& text, const Fill* fill, Face face,
             bool shadow) const noexcept {
    if (!part.drawn || text.empty()) return out;
    // The bubble shape's texts stand on a light copy one unit lower.
    std::string_view run;
    static constexpr Fill kLight{"#fff", true};
    if (bubble_) out = textElement(out, part.textX, g_.embossY, &kLight, face, false, text.drawn, run);
    return textElement(out, part.textX, g_.textY, fill, face, shadow, text.drawn, run);
  }

  char* texts(char* out) const noexcept {
    Writer w(out);
    const FittedBadge& b = b_;
    const FittedGeometry& g = g_;
    w.put("<g text-anchor=\"middle\" font-family=\"");
    if (b.defaultFont) {
      w.raw(kDefaultFont);
    } else {
      w.attribute(b.record.font);
    }
    w.put("\" font-size=\"");
    w.number(g.fontSize);
    if (g.letterSpacing != 0) {
      w.put("\" letter-spacing=\"");
      w.milli(g.letterSpacing);
    }
    // Texts of one colour (white, mostly) take it from the group.
    const bool shared = !bubble_ && b.labelTextFill.text == b.valueTextFill.text;
    if (shared) {
      w.put("\" fill=\"");
      w.fill(b.labelTextFill);
    }
    w.put("\">");
    w = Writer(part(w.end(), g.label, b.label, shared ? nullptr : &b.labelTextFill, b.style.labelFace,
                    b.labelShadow));
    w = Writer(part(w.end(), g.value, b.value, shared ? nullptr : &b.valueTextFill, b.style.valueFace,
                    b.valueShadow));
    w.put("</g>");
    return w.end();
  }

  // A link over `part`, or over the whole badge when `part` is null.
  void link(Writer& w, std::string_view url, const FittedPart* part) const noexcept {
    if (url.empty() || (part != nullptr && !part->drawn)) return;
    w.put("<a xlink:href=\"");
    w.attribute(url);
    w.put("\"><rect");
    if (part == nullptr) {
      wholeSize(w);
    } else {
      w.put(" x=\"");
      w.number(part->x);
      w.put("\" width=\"");
      w.number(part->linkWidth);
      w.put("\" height=\"");
      w.number(g_.height);
      w.put("\"");
    }
    w.put(" fill-opacity=\"0\"/></a>");
  }

  char* links(char* out) const noexcept {
    if (b_.record.links.empty()) return out;
    Writer w(out);
    link(w, b_.wholeLink, nullptr);
    link(w, b_.labelLink, &g_.label);
    link(w, b_.valueLink, &g_.value);
    return w.end();
  }
};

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
    const std::size_t room = fittedDocumentRoom(fitted);
    // A document that fits is written on the stack and copied once: a
    // string sized for the longest document first would be zero-filled,
    // which costs more than writing the document.
    if (room <= kLocalRoom) {
      char local[kLocalRoom];
      const char* const end = Document(fitted, g).write(local);
      assert(end <= local + room);
      out.assign(local, static_cast<std::size_t>(end - local));
      return;
    }
    out.resize(room);
    const char* const end = Document(fitted, g).write(out.data());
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
