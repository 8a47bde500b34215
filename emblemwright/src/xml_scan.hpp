// The check that an SVG logo is safe to draw inside a badge: well-formed
// XML 1.0 with namespaces, its root an svg element, and nothing a renderer
// would fetch or run. A logo is drawn inside every page that shows the
// badge, so it may carry no script, no event handler, no foreign content
// and no reference to anything outside itself.
//
// It is a small hand-written scanner, since the library depends on the
// standard library alone. It reads UTF-8 (US-ASCII and ISO-8859-1 when the
// document declares them), expands only the five predefined entities and
// character references, and refuses any DOCTYPE that declares something.
// It does not validate against the SVG grammar: unknown elements pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace emblemwright::internal {

inline constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// Libxml2, under librsvg, stops at this depth by default.
inline constexpr std::size_t kMaxXmlDepth = 256;

struct XmlAttribute {
  std::string_view name;  // as written: "xlink:href"
  std::string_view prefix;
  std::string_view local;
  std::string_view namespaceUri;  // empty for an unprefixed attribute
  std::string_view raw;           // between the quotes, references not expanded
  std::size_t rawOffset;          // where `raw` starts in the document
  std::string_view value;         // expanded and normalised; valid during the call only
};

struct XmlElement {
  std::string_view name;
  std::string_view prefix;
  std::string_view local;
  std::string_view namespaceUri;  // empty: in no namespace
  std::size_t nameEnd;            // the offset just past the name in its start tag
  std::size_t depth;              // 0 for the root
  std::span<const XmlAttribute> attributes;
};

// Told what the scanner meets, in document order. A visitor may raise only
// std::bad_alloc.
class XmlVisitor {
 public:
  virtual void startElement(const XmlElement& element) = 0;
  virtual void endElement(std::size_t depth) = 0;
  // Character data or the inside of a CDATA section, as written, in the
  // element at `depth`.
  virtual void text(std::string_view raw, std::size_t rawOffset, std::size_t depth) = 0;

 protected:
  XmlVisitor() = default;
  XmlVisitor(const XmlVisitor&) = default;
  XmlVisitor& operator=(const XmlVisitor&) = default;
  ~XmlVisitor() = default;
};

enum class XmlFault : std::uint8_t {
  none,
  malformed,  // not well-formed XML (or namespaces)
  notSvg,     // well-formed so far, but the root is not an SVG svg element
  unsafe,     // active content or an outside reference
};

struct XmlVerdict {
  XmlFault fault = XmlFault::none;
  std::string_view what{};             // a few words: "a <script> element"
  std::string_view detail{};           // the part of the document at fault, or empty
  std::size_t offset = 0;              // where the fault is
  std::string_view rootName{};         // the first element's name, when one was reached
  std::string_view doctypeName{};      // the DOCTYPE's root name, when there is one
  bool rootDeclaresNamespace = false;  // the root is in the SVG namespace by a declaration
  // The root's width, height and viewBox attributes as written, when given.
  std::string_view width{}, height{}, viewBox{};
};

// Scans `document` to its end or its first fault, telling `visitor` (when
// given) what it meets up to there. A root svg element in no namespace
// passes: declaring the SVG namespace on it makes it draw everywhere.
// Raises only std::bad_alloc.
XmlVerdict scanSvg(std::string_view document, XmlVisitor* visitor);

// The 1-based line of `offset` in `document`.
std::size_t lineOf(std::string_view document, std::size_t offset) noexcept;

}  // namespace emblemwright::internal
