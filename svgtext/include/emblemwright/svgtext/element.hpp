// The element tree the renderer builds before any text is written.
//
// A node is shared: the renderer keeps references to nodes it has attached
// and fills them afterwards, and the change shows in the parent. Only
// elements and text runs are made by the system; CDATA, entity and comment
// nodes exist for completeness and are written by the serialiser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/svgtext/export.hpp"
#include "emblemwright/svgtext/string_table.hpp"

namespace svgtext {

enum class XmlNodeKind : std::uint8_t {
  xnText = 0,
  xnElement = 1,
  xnCData = 2,
  xnEntity = 3,
  xnComment = 4,
};

class XmlNodeObj;
using XmlNode = std::shared_ptr<XmlNodeObj>;

class SVGTEXT_API XmlNodeObj {
 public:
  explicit XmlNodeObj(XmlNodeKind kind) noexcept : k_(kind) {}
  // Frees the nodes below that nothing else holds without recursing, so a
  // chain a million levels deep does not overflow the call stack.
  ~XmlNodeObj();
  XmlNodeObj(const XmlNodeObj&) = default;
  XmlNodeObj& operator=(const XmlNodeObj&) = default;

  XmlNodeKind kind() const noexcept { return k_; }

  // Text of a text, CDATA, entity or comment node.
  // Raises FieldError on an element.
  const std::string& fText() const;
  void setText(std::string text);

  // Tag, children and attribute table of an element.
  // Each raises FieldError on a node of another kind.
  const std::string& fTag() const;
  void setTag(std::string tag);
  const std::vector<XmlNode>& s() const;
  std::vector<XmlNode>& s();
  const StringTable& fAttr() const;  // may be null: no attributes
  void setAttr(StringTable table);

  // Free for a caller; never read by the system.
  std::int64_t fClientData = 0;

 private:
  XmlNodeKind k_;
  std::string text_;  // fText, or fTag for an element
  std::vector<XmlNode> children_;
  StringTable attr_;
};

// A new node of `kind` with empty strings, no children and no table.
SVGTEXT_API XmlNode newXmlNode(XmlNodeKind kind);

// A new element: a copy of `tag`, the given children in order, and the
// given table itself (not a copy; may be null).
SVGTEXT_API XmlNode newXmlTree(std::string_view tag, std::vector<XmlNode> children, StringTable attributes);

// A new text node holding a copy of `text`.
SVGTEXT_API XmlNode newText(std::string_view text);

// Appends `child` to the children of `parent`. Raises FieldError if
// `parent` is not an element, ValueError if `child` is `parent` or holds it
// somewhere below (the tree would hold itself). The check walks `child`'s
// subtree: adding a leaf costs nothing.
SVGTEXT_API void addChild(const XmlNode& parent, XmlNode child);

// The child at `index` (0 is the first). Raises IndexError outside
// 0 .. count-1, FieldError if `element` is not an element.
SVGTEXT_API const XmlNode& childAt(const XmlNode& element, std::int64_t index);

// Number of children. Raises FieldError if `element` is not an element.
SVGTEXT_API std::int64_t childCount(const XmlNode& element);

}  // namespace svgtext
