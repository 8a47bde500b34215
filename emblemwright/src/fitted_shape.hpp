// The fitted document's structure, once: which elements and attributes a
// badge has, in which order, and where its values go. ShapeWriter walks it
// for a DocumentKey (every choice the structure depends on) and hands each
// piece of fixed text and each value's place (a Slot) to an output. The
// one-pass writer uses it two ways (fitted_document.cpp): at compile time,
// to record the common documents as fixed text with holes, and at run time
// to write any other document straight from the badge. Both therefore give
// the same bytes for the same badge, and the reference tree
// (fitted_reference.cpp) builds them again on its own for the tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fitted_style.hpp"

namespace emblemwright::internal {

// Every value of a fitted document: numbers (the integer text form), then
// positions in thousandths (from textY), then texts (from idSuffix).
enum class Slot : std::uint8_t {
  width,
  height,
  labelX,
  labelWidth,
  valueX,
  valueWidth,
  fontSize,
  dx,
  dy,
  boxHeight,
  logoWidth,
  logoHeight,
  labelLinkWidth,
  valueLinkWidth,
  textY,
  embossY,
  letterSpacing,
  labelTextX,
  valueTextX,
  labelBoxX,
  valueBoxX,
  notchY,
  pointerY,
  logoX,
  logoY,
  idSuffix,
  titleFirst,
  titleSecond,
  ariaFirst,
  ariaSecond,
  labelText,
  valueText,
  labelFill,
  valueFill,
  labelTextFill,
  valueTextFill,
  font,
  mediaType,
  logoData,
  wholeLink,
  labelLink,
  valueLink,
  count
};

inline constexpr std::size_t kSlots = static_cast<std::size_t>(Slot::count);
constexpr std::size_t indexOf(Slot slot) noexcept { return static_cast<std::size_t>(slot); }
constexpr bool isNumber(Slot slot) noexcept { return slot < Slot::textY; }
constexpr bool isMilli(Slot slot) noexcept { return slot >= Slot::textY && slot < Slot::idSuffix; }
constexpr bool isText(Slot slot) noexcept { return slot >= Slot::idSuffix; }
// A text slot's place among the texts.
constexpr std::size_t textIndexOf(Slot slot) noexcept { return indexOf(slot) - indexOf(Slot::idSuffix); }
inline constexpr std::size_t kTextSlots = kSlots - indexOf(Slot::idSuffix);

// Every choice the structure of a document depends on besides its style.
struct DocumentKey {
  std::uint8_t style;  // index into kFittedStyles
  bool xlink;          // a logo or links: the xlink namespace is declared
  bool aria;
  bool titleSecond;  // the accessible name has a second piece
  bool labelDrawn;
  bool valueDrawn;
  bool labelText;  // the part is drawn and has a text
  bool valueText;
  bool labelShadow;
  bool valueShadow;
  bool logo;
  bool spaced;      // letter spacing
  bool sharedFill;  // both texts of one colour, given to their group
  bool wholeLink;
  bool labelLink;
  bool valueLink;
};

// Writes the document of `key` through `out`, which provides
//   put("literal")     fixed text,
//   hole<kSlot>()      the value of a slot,
//   number(value)      a number of the style's own (the same for every
//                      badge of the key), as fixed text.
template <class Out>
class ShapeWriter {
 public:
  constexpr ShapeWriter(const DocumentKey& key, Out& out) noexcept
      : k_(key), s_(kFittedStyles[key.style]), o_(out) {}

  constexpr void write() {
    start();
    if (s_.shape == Shape::bubble) {
      bubbleShapes();
    } else {
      joinedShapes();
    }
    if (k_.logo) logo();
    texts();
    links();
    o_.put("</svg>");
  }

 private:
  const DocumentKey& k_;
  const FittedStyle& s_;
  Out& o_;

  template <Slot kSlot>
  constexpr void hole() {
    o_.template hole<kSlot>();
  }

  constexpr void id(const char (&prefix)[2]) {
    o_.put(prefix);
    hole<Slot::idSuffix>();
  }

  constexpr void start() {
    o_.put("<svg xmlns=\"http://www.w3.org/2000/svg\"");
    if (k_.xlink) o_.put(" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    o_.put(" width=\"");
    hole<Slot::width>();
    o_.put("\" height=\"");
    hole<Slot::height>();
    if (k_.aria) {
      o_.put("\" role=\"img\" aria-label=\"");
      hole<Slot::ariaFirst>();
      if (k_.titleSecond) {
        o_.put(": ");
        hole<Slot::ariaSecond>();
      }
    }
    o_.put("\"><title>");
    hole<Slot::titleFirst>();
    if (k_.titleSecond) {
      o_.put(": ");
      hole<Slot::titleSecond>();
    }
    o_.put("</title>");
  }

  constexpr void gradient() {
    o_.put("<linearGradient id=\"");
    id("s");
    o_.put("\" x2=\"0\" y2=\"100%\">");
    switch (s_.overlay) {
      case Overlay::none: break;
      case Overlay::sheen:
        o_.put(
            "<stop offset=\"0\" stop-color=\"#bbb\" stop-opacity=\".1\"/><stop offset=\"1\" "
            "stop-opacity=\".1\"/>");
        break;
      case Overlay::gloss:
        o_.put(
            "<stop offset=\"0\" stop-color=\"#fff\" stop-opacity=\".7\"/><stop offset=\".1\" "
            "stop-color=\"#aaa\" "
            "stop-opacity=\".1\"/><stop offset=\".9\" stop-opacity=\".3\"/><stop offset=\"1\" "
            "stop-opacity=\".5\"/>");
        break;
      case Overlay::bubble:
        o_.put("<stop offset=\"0\" stop-color=\"#fcfcfc\"/><stop offset=\"1\" stop-color=\"#e3e3e3\"/>");
        break;
    }
    o_.put("</linearGradient>");
  }

  constexpr void shadowFilter() {
    o_.put("<filter id=\"");
    id("d");
    o_.put("\" x=\"0\" y=\"0\" width=\"200%\" height=\"200%\"><feOffset in=\"SourceAlpha\" dx=\"");
    hole<Slot::dx>();
    o_.put("\" dy=\"");
    hole<Slot::dy>();
    o_.put(
        "\" result=\"o\"/><feGaussianBlur in=\"o\" stdDeviation=\"1\" result=\"b\"/><feBlend "
        "in=\"SourceGraphic\" "
        "in2=\"b\"/></filter>");
  }

  // The full-size rect the overlay and the links draw: width and height.
  constexpr void wholeSize() {
    o_.put(" width=\"");
    hole<Slot::width>();
    o_.put("\" height=\"");
    hole<Slot::height>();
    o_.put("\"");
  }

  constexpr void joinedShapes() {
    const bool overlay = s_.overlay != Overlay::none;
    if (overlay) gradient();
    const bool clipped = s_.radius > 0;
    if (clipped) {
      o_.put("<clipPath id=\"");
      id("r");
      o_.put("\"><rect");
      wholeSize();
      o_.put(" rx=\"");
      o_.number(s_.radius);
      o_.put("\"/></clipPath>");
    }
    if (k_.labelShadow || k_.valueShadow) shadowFilter();
    if (clipped) {
      o_.put("<g clip-path=\"url(#");
      id("r");
      o_.put(")\">");
    } else if (s_.crispEdges) {
      o_.put("<g shape-rendering=\"crispEdges\">");
    } else {
      o_.put("<g>");
    }
    if (k_.labelDrawn) {
      o_.put("<rect width=\"");
      hole<Slot::labelWidth>();
      o_.put("\" height=\"");
      hole<Slot::height>();
      o_.put("\" fill=\"");
      hole<Slot::labelFill>();
      o_.put("\"/>");
    }
    if (k_.valueDrawn) {
      o_.put("<rect x=\"");
      hole<Slot::valueX>();
      o_.put("\" width=\"");
      hole<Slot::valueWidth>();
      o_.put("\" height=\"");
      hole<Slot::height>();
      o_.put("\" fill=\"");
      hole<Slot::valueFill>();
      o_.put("\"/>");
    }
    if (overlay) {
      o_.put("<rect");
      wholeSize();
      o_.put(" fill=\"url(#");
      id("s");
      o_.put(")\"/>");
    }
    o_.put("</g>");
  }

  // A box of the bubble shape: half a unit in, one unit less high, rounded;
  // the label's drawn with the gradient, the value's in its fill.
  template <Slot kBoxX, Slot kBoxWidth>
  constexpr void bubbleBox(bool overlay) {
    o_.put("<rect x=\"");
    hole<kBoxX>();
    o_.put("\" y=\"0.5\" width=\"");
    hole<kBoxWidth>();
    o_.put("\" height=\"");
    hole<Slot::boxHeight>();
    o_.put("\" rx=\"");
    o_.number(s_.radius);
    o_.put("\" fill=\"");
    if (overlay) {
      o_.put("url(#");
      id("s");
      o_.put(")");
    } else {
      hole<Slot::valueFill>();
    }
    o_.put("\"/>");
  }

  constexpr void bubbleShapes() {
    gradient();
    o_.put("<g stroke=\"#d5d5d5\">");
    if (k_.labelDrawn) bubbleBox<Slot::labelBoxX, Slot::labelWidth>(true);
    if (k_.valueDrawn) {
      bubbleBox<Slot::valueBoxX, Slot::valueWidth>(false);
      if (k_.labelDrawn) {
        // The pointer: a notch over the bubble's border, then the triangle.
        o_.put("<rect x=\"");
        hole<Slot::valueX>();
        o_.put("\" y=\"");
        hole<Slot::notchY>();
        o_.put("\" width=\"0.5\" height=\"5\" stroke=\"");
        hole<Slot::valueFill>();
        o_.put("\"/><path d=\"M");
        hole<Slot::valueBoxX>();
        o_.put(" ");
        hole<Slot::pointerY>();
        o_.put("l-3 3v1l3 3\" fill=\"");
        hole<Slot::valueFill>();
        o_.put("\"/>");
      }
    }
    o_.put("</g>");
  }

  constexpr void logo() {
    o_.put("<image x=\"");
    hole<Slot::logoX>();
    o_.put("\" y=\"");
    hole<Slot::logoY>();
    o_.put("\" width=\"");
    hole<Slot::logoWidth>();
    o_.put("\" height=\"");
    hole<Slot::logoHeight>();
    o_.put("\" xlink:href=\"data:");
    hole<Slot::mediaType>();
    o_.put(";base64,");
    hole<Slot::logoData>();
    o_.put("\"/>");
  }

  // A text element at (kX, kY); with `light`, the bubble shape's light
  // copy under it, else in kFill unless the group gives the colour.
  template <Slot kX, Slot kY, Slot kFill, Slot kRun>
  constexpr void textElement(bool light, Face face, bool shadow) {
    o_.put("<text x=\"");
    hole<kX>();
    o_.put("\" y=\"");
    hole<kY>();
    if (light) {
      o_.put("\" fill=\"#fff");
    } else if (!k_.sharedFill) {
      o_.put("\" fill=\"");
      hole<kFill>();
    }
    if (face == Face::bold) o_.put("\" font-weight=\"bold");
    if (shadow) {
      o_.put("\" filter=\"url(#");
      id("d");
      o_.put(")");
    }
    o_.put("\">");
    hole<kRun>();
    o_.put("</text>");
  }

  // One part's text; the bubble shape's stands on a light copy one unit
  // lower.
  template <Slot kX, Slot kFill, Slot kRun>
  constexpr void part(Face face, bool shadow) {
    if (s_.shape == Shape::bubble) textElement<kX, Slot::embossY, kFill, kRun>(true, face, false);
    textElement<kX, Slot::textY, kFill, kRun>(false, face, shadow);
  }

  constexpr void texts() {
    o_.put("<g text-anchor=\"middle\" font-family=\"");
    hole<Slot::font>();
    o_.put("\" font-size=\"");
    hole<Slot::fontSize>();
    if (k_.spaced) {
      o_.put("\" letter-spacing=\"");
      hole<Slot::letterSpacing>();
    }
    if (k_.sharedFill) {
      o_.put("\" fill=\"");
      hole<Slot::labelTextFill>();
    }
    o_.put("\">");
    if (k_.labelText) {
      part<Slot::labelTextX, Slot::labelTextFill, Slot::labelText>(s_.labelFace, k_.labelShadow);
    }
    if (k_.valueText) {
      part<Slot::valueTextX, Slot::valueTextFill, Slot::valueText>(s_.valueFace, k_.valueShadow);
    }
    o_.put("</g>");
  }

  // A link over a part, or over the whole badge.
  template <Slot kUrl, Slot kX, Slot kWidthSlot>
  constexpr void partLink() {
    o_.put("<a xlink:href=\"");
    hole<kUrl>();
    o_.put("\"><rect x=\"");
    hole<kX>();
    o_.put("\" width=\"");
    hole<kWidthSlot>();
    o_.put("\" height=\"");
    hole<Slot::height>();
    o_.put("\" fill-opacity=\"0\"/></a>");
  }

  constexpr void links() {
    if (k_.wholeLink) {
      o_.put("<a xlink:href=\"");
      hole<Slot::wholeLink>();
      o_.put("\"><rect");
      wholeSize();
      o_.put(" fill-opacity=\"0\"/></a>");
    }
    if (k_.labelLink) partLink<Slot::labelLink, Slot::labelX, Slot::labelLinkWidth>();
    if (k_.valueLink) partLink<Slot::valueLink, Slot::valueX, Slot::valueLinkWidth>();
  }
};

}  // namespace emblemwright::internal
