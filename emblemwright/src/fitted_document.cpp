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
#include "well_formed.hpp"

namespace emblemwright::internal {
namespace {

using svgtext::Escape;

// The most bytes a document's fixed text and numbers can take: no shape
// has more than 2048 bytes of fixed text or 48 numbers.
constexpr std::size_t kFixedRoom = 2048;
constexpr std::size_t kNumberRoom = 48 * (svgtext::kMaxIntText + 4);

std::size_t textRoom(std::string_view text) noexcept { return text.size() * svgtext::kMaxEntity; }

class Writer {
 public:
  explicit Writer(char* out) noexcept : p_(out) {}
  char* end() const noexcept { return p_; }

  template <std::size_t N>
  void put(const char (&literal)[N]) noexcept {
    std::memcpy(p_, literal, N - 1);
    p_ += N - 1;
  }
  void raw(std::string_view bytes) noexcept {
    std::memcpy(p_, bytes.data(), bytes.size());
    p_ += bytes.size();
  }
  void number(std::int64_t value) noexcept { p_ = svgtext::writeInt(p_, value); }
  void milli(std::int64_t value) noexcept { p_ = svgtext::writeThousandths(p_, value); }
  void attribute(std::string_view text) noexcept { p_ = svgtext::writeEscaped(p_, text, Escape::attribute); }
  void text(std::string_view text) noexcept { p_ = svgtext::writeEscaped(p_, text, Escape::text); }
  void base64(std::string_view bytes) noexcept { p_ = svgtext::writeEncoded(p_, bytes); }

 private:
  char* p_;
};

class Document {
 public:
  Document(const FittedBadge& badge, const FittedGeometry& g, char* out) noexcept
      : b_(badge), g_(g), bubble_(badge.style.shape == Shape::bubble), w_(out) {}

  char* write() noexcept {
    start();
    if (bubble_) {
      bubbleShapes();
    } else {
      joinedShapes();
    }
    logo();
    texts();
    links();
    w_.put("</svg>");
    return w_.end();
  }

 private:
  const FittedBadge& b_;
  const FittedGeometry& g_;
  bool bubble_;
  Writer w_;

  void id(const char (&prefix)[2]) noexcept {
    w_.put(prefix);
    w_.raw(b_.idSuffix);
  }

  void title(bool asAttribute) noexcept {
    const auto piece = [&](std::string_view text) { asAttribute ? w_.attribute(text) : w_.text(text); };
    piece(b_.titleFirst);
    if (b_.titleSecond.empty()) return;
    w_.put(": ");
    piece(b_.titleSecond);
  }

  void start() noexcept {
    w_.put("<svg xmlns=\"http://www.w3.org/2000/svg\"");
    if (b_.logo || !b_.record.links.empty()) w_.put(" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    w_.put(" width=\"");
    w_.number(g_.width);
    w_.put("\" height=\"");
    w_.number(g_.height);
    if (b_.record.aria) {
      w_.put("\" role=\"img\" aria-label=\"");
      title(true);
    }
    w_.put("\"><title>");
    title(false);
    w_.put("</title>");
  }

  void gradient() noexcept {
    w_.put("<linearGradient id=\"");
    id("s");
    w_.put("\" x2=\"0\" y2=\"100%\">");
    switch (b_.style.overlay) {
      case Overlay::none: break;
      case Overlay::sheen:
        w_.put(
            "<stop offset=\"0\" stop-color=\"#bbb\" stop-opacity=\".1\"/><stop offset=\"1\" "
            "stop-opacity=\".1\"/>");
        break;
      case Overlay::gloss:
        w_.put(
            "<stop offset=\"0\" stop-color=\"#fff\" stop-opacity=\".7\"/><stop offset=\".1\" "
            "stop-color=\"#aaa\" "
            "stop-opacity=\".1\"/><stop offset=\".9\" stop-opacity=\".3\"/><stop offset=\"1\" "
            "stop-opacity=\".5\"/>");
        break;
      case Overlay::bubble:
        w_.put(
            "<stop offset=\"0\" stop-color=\"#fcfcfc\" stop-opacity=\"0\"/><stop offset=\"1\" "
            "stop-opacity=\".1\"/>");
        break;
    }
    w_.put("</linearGradient>");
  }

  void shadowFilter() noexcept {
    w_.put("<filter id=\"");
    id("d");
    w_.put("\" x=\"0\" y=\"0\" width=\"200%\" height=\"200%\"><feOffset in=\"SourceAlpha\" dx=\"");
    w_.number(b_.record.dx);
    w_.put("\" dy=\"");
    w_.number(b_.record.dy);
    w_.put(
        "\" result=\"o\"/><feGaussianBlur in=\"o\" stdDeviation=\"1\" result=\"b\"/><feBlend "
        "in=\"SourceGraphic\" "
        "in2=\"b\"/></filter>");
  }

  // The full-size rect the overlay and the links draw: width and height.
  void wholeSize() noexcept {
    w_.put(" width=\"");
    w_.number(g_.width);
    w_.put("\" height=\"");
    w_.number(g_.height);
    w_.put("\"");
  }

  void joinedShapes() noexcept {
    if (b_.style.overlay != Overlay::none) gradient();
    const bool clipped = b_.style.radius > 0;
    if (clipped) {
      w_.put("<clipPath id=\"");
      id("r");
      w_.put("\"><rect");
      wholeSize();
      w_.put(" rx=\"");
      w_.number(b_.style.radius);
      w_.put("\"/></clipPath>");
    }
    if (b_.labelShadow || b_.valueShadow) shadowFilter();
    if (clipped) {
      w_.put("<g clip-path=\"url(#");
      id("r");
      w_.put(")\">");
    } else if (b_.style.crispEdges) {
      w_.put("<g shape-rendering=\"crispEdges\">");
    } else {
      w_.put("<g>");
    }
    if (g_.label.drawn) {
      w_.put("<rect width=\"");
      w_.number(g_.label.width);
      w_.put("\" height=\"");
      w_.number(g_.height);
      w_.put("\" fill=\"");
      w_.attribute(b_.labelFill);
      w_.put("\"/>");
    }
    if (g_.value.drawn) {
      w_.put("<rect x=\"");
      w_.number(g_.value.x);
      w_.put("\" width=\"");
      w_.number(g_.value.width);
      w_.put("\" height=\"");
      w_.number(g_.height);
      w_.put("\" fill=\"");
      w_.attribute(b_.valueFill);
      w_.put("\"/>");
    }
    if (b_.style.overlay != Overlay::none) {
      w_.put("<rect");
      wholeSize();
      w_.put(" fill=\"url(#");
      id("s");
      w_.put(")\"/>");
    }
    w_.put("</g>");
  }

  // A box of the bubble shape: half a unit in, one unit less high, rounded.
  void bubbleBox(const FittedPart& part, std::string_view fill, bool overlay) noexcept {
    w_.put("<rect x=\"");
    w_.milli(part.boxX);
    w_.put("\" y=\"0.5\" width=\"");
    w_.number(part.width);
    w_.put("\" height=\"");
    w_.number(g_.boxHeight);
    w_.put("\" rx=\"");
    w_.number(b_.style.radius);
    w_.put("\" fill=\"");
    if (overlay) {
      w_.put("url(#");
      id("s");
      w_.put(")");
    } else {
      w_.attribute(fill);
    }
    w_.put("\"/>");
  }

  void bubbleShapes() noexcept {
    gradient();
    w_.put("<g stroke=\"#d5d5d5\">");
    if (g_.label.drawn) {
      bubbleBox(g_.label, b_.labelFill, false);
      bubbleBox(g_.label, {}, true);
    }
    if (g_.value.drawn) {
      bubbleBox(g_.value, b_.valueFill, false);
      if (g_.label.drawn) {
        // The pointer: a notch over the bubble's border, then the triangle.
        w_.put("<rect x=\"");
        w_.number(g_.value.x);
        w_.put("\" y=\"");
        w_.milli(g_.notchY);
        w_.put("\" width=\"0.5\" height=\"5\" stroke=\"");
        w_.attribute(b_.valueFill);
        w_.put("\"/><path d=\"M");
        w_.milli(g_.value.boxX);
        w_.put(" ");
        w_.milli(g_.pointerY);
        w_.put("l-3 3v1l3 3\" fill=\"");
        w_.attribute(b_.valueFill);
        w_.put("\"/>");
      }
    }
    w_.put("</g>");
  }

  void logo() noexcept {
    if (!b_.logo) return;
    w_.put("<image x=\"");
    w_.milli(g_.logoX);
    w_.put("\" y=\"");
    w_.milli(g_.logoY);
    w_.put("\" width=\"");
    w_.number(g_.logoWidth);
    w_.put("\" height=\"");
    w_.number(g_.logoHeight);
    w_.put("\" xlink:href=\"data:");
    w_.raw(b_.logo->mediaType);
    w_.put(";base64,");
    w_.base64(b_.logo->bytes);
    w_.put("\"/>");
  }

  void textElement(std::int64_t x, std::int64_t y, std::string_view fill, Face face, bool shadow,
                   std::string_view content) noexcept {
    w_.put("<text x=\"");
    w_.milli(x);
    w_.put("\" y=\"");
    w_.milli(y);
    w_.put("\" fill=\"");
    w_.attribute(fill);
    if (face == Face::bold) w_.put("\" font-weight=\"bold");
    if (shadow) {
      w_.put("\" filter=\"url(#");
      id("d");
      w_.put(")");
    }
    w_.put("\">");
    w_.text(content);
    w_.put("</text>");
  }

  void part(const FittedPart& part, const FittedText& text, std::string_view fill, Face face,
            bool shadow) noexcept {
    if (!part.drawn || text.empty()) return;
    // The bubble shape's texts stand on a light copy one unit lower.
    if (bubble_) textElement(part.textX, g_.embossY, "#fff", face, false, text.drawn);
    textElement(part.textX, g_.textY, fill, face, shadow, text.drawn);
  }

  void texts() noexcept {
    w_.put("<g text-anchor=\"middle\" font-family=\"");
    w_.attribute(b_.record.font);
    w_.put("\" font-size=\"");
    w_.number(g_.fontSize);
    if (g_.letterSpacing != 0) {
      w_.put("\" letter-spacing=\"");
      w_.milli(g_.letterSpacing);
    }
    w_.put("\">");
    part(g_.label, b_.label, b_.labelTextFill, b_.style.labelFace, b_.labelShadow);
    part(g_.value, b_.value, b_.valueTextFill, b_.style.valueFace, b_.valueShadow);
    w_.put("</g>");
  }

  // A link over `part`, or over the whole badge when `part` is null.
  void link(std::string_view url, const FittedPart* part) noexcept {
    if (url.empty() || (part != nullptr && !part->drawn)) return;
    w_.put("<a xlink:href=\"");
    w_.attribute(url);
    w_.put("\"><rect");
    if (part == nullptr) {
      wholeSize();
    } else {
      w_.put(" x=\"");
      w_.number(part->x);
      w_.put("\" width=\"");
      w_.number(part->linkWidth);
      w_.put("\" height=\"");
      w_.number(g_.height);
      w_.put("\"");
    }
    w_.put(" fill-opacity=\"0\"/></a>");
  }

  void links() noexcept {
    link(b_.wholeLink, nullptr);
    link(b_.labelLink, &g_.label);
    link(b_.valueLink, &g_.value);
  }
};

}  // namespace

std::size_t fittedDocumentRoom(const FittedBadge& b) noexcept {
  // The bubble shape writes each text twice; the title goes in the title
  // element and in aria-label.
  const std::size_t copies = b.style.shape == Shape::bubble ? 2 : 1;
  std::size_t room = kFixedRoom + kNumberRoom + 8 * b.idSuffix.size();
  room += copies * (textRoom(b.label.drawn) + textRoom(b.value.drawn));
  room += 2 * (textRoom(b.titleFirst) + textRoom(b.titleSecond));
  room += textRoom(b.record.font) + 3 * textRoom(b.labelFill) + 3 * textRoom(b.valueFill) +
          textRoom(b.labelTextFill) + textRoom(b.valueTextFill);
  for (const std::string& link : b.record.links) room += textRoom(link);
  if (b.logo) room += b.logo->mediaType.size() + svgtext::encodedSize(b.logo->bytes.size());
  return room;
}

void writeFittedDocument(const BadgeRecord& badge, std::string& out) {
  if (!hasWellFormedTexts(badge)) return writeFittedDocument(*withWellFormedTexts(badge), out);
  const FittedBadge fitted(badge);
  const FittedGeometry g = fittedGeometry(fitted);
  const std::size_t room = fittedDocumentRoom(fitted);
  out.resize(room);
  char* const end = Document(fitted, g, out.data()).write();
  assert(end <= out.data() + room);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string fittedDocument(const BadgeRecord& badge) {
  std::string out;
  writeFittedDocument(badge, out);
  return out;
}

}  // namespace emblemwright::internal
