// The serialiser: appends the exact text form of a tree to one string.
//
// Three child layouts: a single child follows the start tag directly; mixed
// content (any text or entity child) is written back to back; only
// element-only content gets a line feed and indentation before each child
// and before the end tag. Nothing here adds a declaration or a final line
// feed: the text starts with the root's `<` and ends with its last `>`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "escape.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/svgtext/serialise.hpp"

namespace svgtext {
namespace {

void addIndent(std::string& out, std::int64_t count, bool lineBreaks) {
  if (lineBreaks) out.push_back('\n');
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
}

// True when the children are mixed content, so no whitespace may be added
// between them. CDATA and comment children do not count, nor does a null one.
bool noWhitespace(const std::vector<XmlNode>& children) {
  for (const XmlNode& child : children) {
    if (!child) continue;
    if (child->kind() == XmlNodeKind::xnText || child->kind() == XmlNodeKind::xnEntity) return true;
  }
  return false;
}

// Calls `visit` with each attribute in slot order. The walk stops at the
// last occupied slot: a table of a few names in 64 slots is mostly empty.
template <class Visit>
void forEachAttribute(const StringTableObj& table, Visit visit) {
  auto left = table.counter();
  for (std::size_t i = 0; left > 0; ++i) {
    if (const StringTableObj::Entry* entry = table.slot(i)) {
      visit(*entry);
      --left;
    }
  }
}

// The unescaped size of the text, plus the indentation an element-only
// layout would add at every level: the output is reserved once from this,
// and only escapes make it grow. It mirrors the layout loosely on purpose;
// an estimate a little off costs at most one reallocation.
std::size_t estimateSize(const XmlNode& node, std::size_t indent) {
  if (!node) return 0;
  if (node->kind() != XmlNodeKind::xnElement) return node->fText().size() + 12;

  std::size_t size = 2 * node->fTag().size() + 5;
  if (const StringTable& attr = node->fAttr()) {
    forEachAttribute(*attr, [&size](const StringTableObj::Entry& entry) {
      size += entry.name.size() + entry.value.size() + 4;
    });
  }
  const std::vector<XmlNode>& children = node->s();
  const std::size_t childIndent = indent + 2;
  for (const XmlNode& child : children) size += estimateSize(child, childIndent) + childIndent + 1;
  return size + indent + 1;
}

void addElement(std::string& out, const XmlNodeObj& node, std::int64_t indent, std::int64_t step,
                bool lineBreaks) {
  const std::string& tag = node.fTag();
  out.push_back('<');
  out.append(tag);
  if (const StringTable& attr = node.fAttr()) {
    forEachAttribute(*attr, [&out](const StringTableObj::Entry& entry) {
      out.push_back(' ');
      out.append(entry.name);
      out.append("=\"");
      internal::appendEscapedAttr(out, entry.value);
      out.push_back('"');
    });
  }

  const std::vector<XmlNode>& children = node.s();
  if (children.empty()) {
    out.append(" />");
    return;
  }
  out.push_back('>');

  // A caller's indentation near the int64 limit must not wrap around.
  std::int64_t childIndent;
  if (__builtin_add_overflow(indent, step, &childIndent)) {
    throw frame::OverflowError("over- or underflow", FRAME_SITE("add"));
  }
  if (children.size() == 1 || noWhitespace(children)) {
    for (const XmlNode& child : children) add(out, child, childIndent, step, lineBreaks);
  } else {
    for (const XmlNode& child : children) {
      addIndent(out, childIndent, lineBreaks);
      add(out, child, childIndent, step, lineBreaks);
    }
    addIndent(out, indent, lineBreaks);
  }

  out.append("</");
  out.append(tag);
  out.push_back('>');
}

}  // namespace

void add(std::string& out, const XmlNode& node, std::int64_t indent, std::int64_t step,
         bool lineBreaks) {
  if (!node) return;
  switch (node->kind()) {
    case XmlNodeKind::xnText:
      internal::appendEscapedText(out, node->fText());
      return;
    case XmlNodeKind::xnComment:
      out.append("<!-- ");
      internal::appendEscapedText(out, node->fText());
      out.append(" -->");
      return;
    case XmlNodeKind::xnCData:
      out.append("<![CDATA[");
      out.append(node->fText());
      out.append("]]>");
      return;
    case XmlNodeKind::xnEntity:
      out.push_back('&');
      out.append(node->fText());
      out.push_back(';');
      return;
    case XmlNodeKind::xnElement:
      addElement(out, *node, indent, step, lineBreaks);
      return;
  }
}

std::string toText(const XmlNode& root) {
  std::string out;
  out.reserve(estimateSize(root, 0));
  add(out, root, 0, 2, true);
  return out;
}

}  // namespace svgtext
