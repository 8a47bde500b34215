// The fitted layout's reference: each element is a node with its attributes
// in order, built by asking the badge and its geometry which elements there
// are, and the text comes from one recursive serialiser using svgtext's
// escaping and number forms. Nothing here is shared with the one-pass
// writer but the reading of the badge and the geometry, which is what the
// two are compared over.
#include "fitted_reference.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/escape.hpp"
#include "fitted_badge.hpp"
#include "fitted_geometry.hpp"
#include "well_formed.hpp"

namespace emblemwright::internal {
namespace {

// Turns a badge record into SVG text in two stages: Builder assembles the whole svg tree from the
// fitted badge and its geometry, then serialise walks it depth first into one string. Values stay
// unescaped in the tree and are escaped once on output, so builders must store raw text. The order
// in which nodes and attributes are pushed is the order of the bytes, and for drawn shapes also
// the painting order. Ids are one letter (s for the gradient, r for the clip, d for the shadow)
// before the badge's suffix, so a definition and its reference must use the same letter.
struct Node {
  std::string tag;  // empty: a text run
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Node> children;
  std::string text;
  bool container = true;  // written with an end tag even when empty
};

Node element(std::string_view tag, std::initializer_list<std::pair<std::string, std::string>> attributes,
             bool container) {
  return Node{std::string(tag), attributes, {}, {}, container};
}
// Children pushed onto a leaf would not be written, as serialise closes it before it reaches them.
Node leaf(std::string_view tag, std::initializer_list<std::pair<std::string, std::string>> attributes) {
  return element(tag, attributes, false);
}
Node group(std::string_view tag, std::initializer_list<std::pair<std::string, std::string>> attributes) {
  return element(tag, attributes, true);
}
// The empty tag is what marks a run, so serialise ignores its attributes and children.
Node textRun(std::string text) { return Node{{}, {}, {}, std::move(text), false}; }

// Recurses as deep as the tree, which Builder keeps to four levels: svg, g, text and run.
void serialise(const Node& node, std::string& out) {
  if (node.tag.empty()) {
    svgtext::appendEscaped(out, node.text, svgtext::Escape::text);
    return;
  }
  out += '<';
  out += node.tag;
  for (const auto& [name, value] : node.attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    svgtext::appendEscaped(out, value, svgtext::Escape::attribute);
    out += '"';
  }
  // The flag decides, not the number of children: a group in which no part is drawn still comes
  // out as an opening and a closing tag.
  if (!node.container) {
    out += "/>";
    return;
  }
  out += '>';
  for (const Node& child : node.children) serialise(child, out);
  out += "</";
  out += node.tag;
  out += '>';
}

// For whole units; m is for lengths kept in thousandths. A thousandths value passed to n would be
// written a thousand times too large.
std::string n(std::int64_t value) { return svgtext::intToStr(value); }
std::string m(std::int64_t milli) { return svgtext::thousandthsToStr(milli); }

class Builder {
 public:
  Builder(const FittedBadge& badge, const FittedGeometry& g) : b_(badge), g_(g) {}

  Node build() const {
    const bool bubble = b_.style.shape == Shape::bubble;
    Node svg = group("svg", {{"xmlns", "http://www.w3.org/2000/svg"}});
    // Both the logo and the links use xlink:href, which needs this prefix. The test is on the
    // record's links, so the namespace can be declared even where addLink leaves out a link
    // because its part is not drawn.
    if (b_.logo || !b_.record.links.empty())
      svg.attributes.emplace_back("xmlns:xlink", "http://www.w3.org/1999/xlink");
    svg.attributes.emplace_back("width", n(g_.width));
    svg.attributes.emplace_back("height", n(g_.height));
    if (b_.record.aria) {
      svg.attributes.emplace_back("role", "img");
      svg.attributes.emplace_back("aria-label", title());
    }
    // Written with or without aria, from the same string as the aria-label.
    Node titleElement = group("title", {});
    titleElement.children.push_back(textRun(title()));
    svg.children.push_back(std::move(titleElement));
    if (bubble) {
      bubbleShapes(svg.children);
    } else {
      joinedShapes(svg.children);
    }
    if (b_.logo) {
      svg.children.push_back(
          leaf("image", {{"x", m(g_.logoX)},
                         {"y", m(g_.logoY)},
                         {"width", n(g_.logoWidth)},
                         {"height", n(g_.logoHeight)},
                         {"xlink:href", "data:" + std::string(b_.logo->mediaType) + ";base64," +
                                            svgtext::encode(b_.logo->bytes, 76, "")}}));
    }
    svg.children.push_back(texts(bubble));
    // Links come last so that their rects lie over everything drawn and receive the clicks. A
    // part's link follows the whole badge's and so wins where they overlap.
    addLink(svg.children, b_.wholeLink, nullptr);
    addLink(svg.children, b_.labelLink, &g_.label);
    addLink(svg.children, b_.valueLink, &g_.value);
    return svg;
  }

 private:
  // Held by reference: both must outlive the builder.
  const FittedBadge& b_;
  const FittedGeometry& g_;

  // With the suffix "7", the prefix 's' gives the id s7 and the reference url(#s7).
  std::string id(char prefix) const { return prefix + std::string(b_.idSuffix); }
  std::string url(char prefix) const { return "url(#" + id(prefix) + ")"; }

  // "build" and "passing" give "build: passing"; an empty second piece leaves the colon out too.
  std::string title() const {
    std::string text(b_.titleFirst);
    if (!b_.titleSecond.empty()) text += ": " + std::string(b_.titleSecond);
    return text;
  }

  // The start point keeps SVG's default of 0, 0, so with x2 at 0 and y2 at 100% the shading runs
  // straight down.
  Node gradient() const {
    Node gradient = group("linearGradient", {{"id", id('s')}, {"x2", "0"}, {"y2", "100%"}});
    const auto stop = [&](std::initializer_list<std::pair<std::string, std::string>> attributes) {
      gradient.children.push_back(leaf("stop", attributes));
    };
    switch (b_.style.overlay) {
      case Overlay::none: break;
      case Overlay::sheen:
        stop({{"offset", "0"}, {"stop-color", "#bbb"}, {"stop-opacity", ".1"}});
        // A stop without a colour is black by SVG's default, so this goes from light grey to black
        // at one opacity.
        stop({{"offset", "1"}, {"stop-opacity", ".1"}});
        break;
      case Overlay::gloss:
        stop({{"offset", "0"}, {"stop-color", "#fff"}, {"stop-opacity", ".7"}});
        stop({{"offset", ".1"}, {"stop-color", "#aaa"}, {"stop-opacity", ".1"}});
        stop({{"offset", ".9"}, {"stop-opacity", ".3"}});
        stop({{"offset", "1"}, {"stop-opacity", ".5"}});
        break;
      case Overlay::bubble:
        stop({{"offset", "0"}, {"stop-color", "#fcfcfc"}});
        stop({{"offset", "1"}, {"stop-color", "#e3e3e3"}});
        break;
    }
    return gradient;
  }

  void joinedShapes(std::vector<Node>& out) const {
    if (b_.style.overlay != Overlay::none) out.push_back(gradient());
    // A radius of 0 means square corners and no clip. Otherwise the clip rounds the outer corners
    // of both parts and the overlay together, which lets their own rects stay plain.
    const bool clipped = b_.style.radius > 0;
    if (clipped) {
      Node clip = group("clipPath", {{"id", id('r')}});
      clip.children.push_back(
          leaf("rect", {{"width", n(g_.width)}, {"height", n(g_.height)}, {"rx", n(b_.style.radius)}}));
      out.push_back(std::move(clip));
    }
    // One filter serves both texts, so it is needed as soon as either has a shadow.
    if (b_.labelShadow || b_.valueShadow) {
      Node filter = group("filter",
                          {{"id", id('d')}, {"x", "0"}, {"y", "0"}, {"width", "200%"}, {"height", "200%"}});
      // The steps are chained by name: the text's alpha is shifted into o, blurred into b, and the
      // text itself is blended over b.
      filter.children.push_back(
          leaf("feOffset",
               {{"in", "SourceAlpha"}, {"dx", n(b_.record.dx)}, {"dy", n(b_.record.dy)}, {"result", "o"}}));
      filter.children.push_back(
          leaf("feGaussianBlur", {{"in", "o"}, {"stdDeviation", "1"}, {"result", "b"}}));
      filter.children.push_back(leaf("feBlend", {{"in", "SourceGraphic"}, {"in2", "b"}}));
      out.push_back(std::move(filter));
    }
    // The clip takes precedence: a style with both a radius and crisp edges would get only the
    // clip-path.
    Node parts = clipped               ? group("g", {{"clip-path", url('r')}})
                 : b_.style.crispEdges ? group("g", {{"shape-rendering", "crispEdges"}})
                                       : group("g", {});
    if (g_.label.drawn) {
      parts.children.push_back(leaf("rect", {{"width", n(g_.label.width)},
                                             {"height", n(g_.height)},
                                             {"fill", std::string(b_.labelFill.text)}}));
    }
    if (g_.value.drawn) {
      parts.children.push_back(leaf("rect", {{"x", n(g_.value.x)},
                                             {"width", n(g_.value.width)},
                                             {"height", n(g_.height)},
                                             {"fill", std::string(b_.valueFill.text)}}));
    }
    // Pushed after the parts so that it shades them, across the full width and inside the same
    // clip.
    if (b_.style.overlay != Overlay::none) {
      parts.children.push_back(
          leaf("rect", {{"width", n(g_.width)}, {"height", n(g_.height)}, {"fill", url('s')}}));
    }
    out.push_back(std::move(parts));
  }

  // The half-unit inset suits the group's stroke, one unit wide by default and centred on the
  // edge: at y 0.5 it covers 0 to 1 instead of being cut off at the top.
  Node bubbleBox(const FittedPart& part, std::string fill) const {
    return leaf("rect", {{"x", m(part.boxX)},
                         {"y", "0.5"},
                         {"width", n(part.width)},
                         {"height", n(g_.boxHeight)},
                         {"rx", n(b_.style.radius)},
                         {"fill", std::move(fill)}});
  }

  void bubbleShapes(std::vector<Node>& out) const {
    // Not conditional, unlike in joinedShapes: the label box takes its fill from this gradient.
    out.push_back(gradient());
    Node boxes = group("g", {{"stroke", "#d5d5d5"}});
    if (g_.label.drawn) {
      boxes.children.push_back(bubbleBox(g_.label, url('s')));
    }
    if (g_.value.drawn) {
      boxes.children.push_back(bubbleBox(g_.value, std::string(b_.valueFill.text)));
      // The pointer joins the bubble to the label box, so it needs both.
      if (g_.label.drawn) {
        // Its own stroke overrides the group's grey and paints over the bubble's left border where
        // the pointer meets it.
        boxes.children.push_back(leaf("rect", {{"x", n(g_.value.x)},
                                               {"y", m(g_.notchY)},
                                               {"width", "0.5"},
                                               {"height", "5"},
                                               {"stroke", std::string(b_.valueFill.text)}}));
        // From 50.5, 6.5 the path goes to 47.5, 9.5, down to 47.5, 10.5 and back to 50.5, 13.5. It
        // is left open so that the grey stroke does not run along the bubble's side, while the
        // fill closes it anyway.
        boxes.children.push_back(
            leaf("path", {{"d", "M" + m(g_.value.boxX) + " " + m(g_.pointerY) + "l-3 3v1l3 3"},
                          {"fill", std::string(b_.valueFill.text)}}));
      }
    }
    out.push_back(std::move(boxes));
  }

  // A text element; with an empty `fill`, none of its own.
  Node text(std::int64_t y, std::string_view fill, const FittedPart& part, const FittedText& content,
            Face face, bool shadow) const {
    // The group anchors texts in the middle, so textX is the centre of the text, not its left
    // edge.
    Node node = group("text", {{"x", m(part.textX)}, {"y", m(y)}});
    if (!fill.empty()) node.attributes.emplace_back("fill", std::string(fill));
    if (face == Face::bold) node.attributes.emplace_back("font-weight", "bold");
    if (shadow) node.attributes.emplace_back("filter", url('d'));
    node.children.push_back(textRun(std::string(content.drawn)));
    return node;
  }

  Node texts(bool bubble) const {
    Node texts = group(
        "g", {{"text-anchor", "middle"}, {"font-family", b_.record.font}, {"font-size", n(g_.fontSize)}});
    if (g_.letterSpacing != 0) texts.attributes.emplace_back("letter-spacing", m(g_.letterSpacing));
    // One colour for both texts goes on the group (the bubble's texts have
    // their light copies).
    const bool shared = !bubble && b_.labelTextFill.text == b_.valueTextFill.text;
    if (shared) texts.attributes.emplace_back("fill", std::string(b_.labelTextFill.text));
    const auto add = [&](const FittedPart& part, const FittedText& content, std::string_view fill, Face face,
                         bool shadow) {
      if (!part.drawn || content.empty()) return;
      // The light copy goes first to lie under the text, and takes no shadow.
      if (bubble) texts.children.push_back(text(g_.embossY, "#fff", part, content, face, false));
      texts.children.push_back(text(g_.textY, fill, part, content, face, shadow));
    };
    // When the colour is shared, the empty view makes text() leave out the fill, and the text
    // inherits the group's.
    add(g_.label, b_.label, shared ? std::string_view() : b_.labelTextFill.text, b_.style.labelFace,
        b_.labelShadow);
    add(g_.value, b_.value, shared ? std::string_view() : b_.valueTextFill.text, b_.style.valueFace,
        b_.valueShadow);
    return texts;
  }

  // A null part means the whole badge. An empty href, or a part that is not drawn, adds nothing.
  void addLink(std::vector<Node>& out, std::string_view href, const FittedPart* part) const {
    if (href.empty() || (part != nullptr && !part->drawn)) return;
    Node a = group("a", {{"xlink:href", std::string(href)}});
    if (part == nullptr) {
      // Zero opacity keeps the rect invisible but still clickable; a fill of none would let clicks
      // through.
      a.children.push_back(
          leaf("rect", {{"width", n(g_.width)}, {"height", n(g_.height)}, {"fill-opacity", "0"}}));
    } else {
      // Uses linkWidth, not the width the part is drawn with, so the clickable area may differ
      // from the box.
      a.children.push_back(leaf("rect", {{"x", n(part->x)},
                                         {"width", n(part->linkWidth)},
                                         {"height", n(g_.height)},
                                         {"fill-opacity", "0"}}));
    }
    out.push_back(std::move(a));
  }
};

}  // namespace

std::string fittedDocumentThroughTree(const BadgeRecord& badge) {
  return readFitted(badge, [](const FittedBadge& fitted) {
    std::string out;
    // The temporary geometry lives to the end of this full expression, so the builder's reference
    // to it holds while the tree is built. The tree owns copies of its strings.
    serialise(Builder(fitted, fittedGeometry(fitted)).build(), out);
    return out;
  });
}

}  // namespace emblemwright::internal
