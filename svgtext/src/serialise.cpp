// The serialiser: the exact text form of a tree, handed to a sink.
//
// Three child layouts: a single child follows the start tag directly; mixed
// content (any text or entity child) is written back to back; only
// element-only content gets a line feed and indentation before each child
// and before the end tag. Nothing here adds a declaration or a final line
// feed: the text starts with the root's `<` and ends with its last `>`.
//
// The walk keeps its open elements on a stack of its own rather than on the
// call stack, so a tree a million levels deep is written like a flat one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "serialise_internal.hpp"

namespace svgtext {
namespace {

constexpr std::string_view kSpaces = "                                                                ";

void putIndent(Sink& sink, std::int64_t count, bool lineBreaks) {
  if (lineBreaks) sink.put("\n");
  for (auto left = count; left > 0;) {
    const auto n = left < static_cast<std::int64_t>(kSpaces.size()) ? static_cast<std::size_t>(left)
                                                                    : kSpaces.size();
    sink.put(kSpaces.substr(0, n));
    left -= static_cast<std::int64_t>(n);
  }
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

// An element whose children are being written.
struct OpenElement {
  const XmlNodeObj* element;
  std::size_t next;          // the child to write next
  std::int64_t indent;       // the element's own
  std::int64_t childIndent;  // indent + step
  bool indented;             // element-only content: indentation around the children
};

class Writer {
 public:
  Writer(Sink& sink, std::int64_t step, bool lineBreaks)
      : sink_(sink), step_(step), lineBreaks_(lineBreaks) {}

  void run(const XmlNode& root, std::int64_t indent) {
    node(root, indent);
    while (!open_.empty()) {
      OpenElement& top = open_.back();
      const std::vector<XmlNode>& children = top.element->s();
      if (top.next < children.size()) {
        const XmlNode& child = children[top.next++];
        const std::int64_t childIndent = top.childIndent;
        if (top.indented) putIndent(sink_, childIndent, lineBreaks_);
        node(child, childIndent);  // may push, which moves `top`
      } else {
        if (top.indented) putIndent(sink_, top.indent, lineBreaks_);
        sink_.put("</");
        sink_.put(top.element->fTag());
        sink_.put(">");
        open_.pop_back();
      }
    }
  }

 private:
  void node(const XmlNode& node, std::int64_t indent) {
    if (!node) return;
    switch (node->kind()) {
      case XmlNodeKind::xnText: sink_.putEscaped(node->fText(), Escape::text); return;
      case XmlNodeKind::xnComment:
        sink_.put("<!-- ");
        sink_.putEscaped(node->fText(), Escape::text);
        sink_.put(" -->");
        return;
      case XmlNodeKind::xnCData:
        sink_.put("<![CDATA[");
        sink_.put(node->fText());
        sink_.put("]]>");
        return;
      case XmlNodeKind::xnEntity:
        sink_.put("&");
        sink_.put(node->fText());
        sink_.put(";");
        return;
      case XmlNodeKind::xnElement: startElement(*node, indent); return;
    }
  }

  void startElement(const XmlNodeObj& element, std::int64_t indent) {
    sink_.put("<");
    sink_.put(element.fTag());
    if (const StringTable& attr = element.fAttr()) {
      // The walk stops at the last occupied slot: a table of a few names in
      // 64 slots is mostly empty.
      auto left = attr->counter();
      for (std::size_t i = 0; left > 0; ++i) {
        const StringTableObj::Entry* entry = attr->slot(i);
        if (entry == nullptr) continue;
        sink_.put(" ");
        sink_.put(entry->name);
        sink_.put("=\"");
        sink_.putEscaped(entry->value, Escape::attribute);
        sink_.put("\"");
        --left;
      }
    }
    const std::vector<XmlNode>& children = element.s();
    if (children.empty()) {
      sink_.put(" />");
      return;
    }
    sink_.put(">");
    // A caller's indentation near the int64 limit must not wrap around.
    std::int64_t childIndent;
    if (__builtin_add_overflow(indent, step_, &childIndent)) {
      throw failure::OverflowError("over- or underflow", FAILURE_SITE("add"));
    }
    const bool indented = children.size() != 1 && !noWhitespace(children);
    open_.push_back({&element, 0, indent, childIndent, indented});
  }

  Sink& sink_;
  std::int64_t step_;
  bool lineBreaks_;
  std::vector<OpenElement> open_;
};

}  // namespace

namespace internal {

void write(Sink& sink, const XmlNode& node, std::int64_t indent, std::int64_t step, bool lineBreaks) {
  Writer(sink, step, lineBreaks).run(node, indent);
}

void add(std::string& out, const XmlNode& node, std::int64_t indent, std::int64_t step, bool lineBreaks) {
  StringSink sink(out);
  write(sink, node, indent, step, lineBreaks);
}

}  // namespace internal

void write(Sink& sink, const XmlNode& root) { internal::write(sink, root, 0, 2, true); }

std::string toText(const XmlNode& root) {
  std::string out;
  internal::add(out, root, 0, 2, true);
  return out;
}

}  // namespace svgtext
