// Nodes of the element tree and the few operations that build a tree. The
// field guards are there to catch misuse by the renderer: reading a tag from
// a text run or text from an element is a bug, reported as a FieldError that
// names the field and the node's kind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/svgtext/element.hpp"

namespace svgtext {
namespace {

std::string_view kindName(XmlNodeKind kind) noexcept {
  switch (kind) {
    case XmlNodeKind::xnText: return "xnText";
    case XmlNodeKind::xnElement: return "xnElement";
    case XmlNodeKind::xnCData: return "xnCData";
    case XmlNodeKind::xnEntity: return "xnEntity";
    case XmlNodeKind::xnComment: return "xnComment";
  }
  return "unknown";
}

// Kept out of line so the guarded accessors stay a compare and a load.
[[noreturn]] void raiseField(std::string_view field, XmlNodeKind kind, std::string_view procname) {
  std::string msg = "field '";
  msg += field;
  msg += "' is not accessible for a node of kind ";
  msg += kindName(kind);
  throw failure::FieldError(std::move(msg), FAILURE_SITE(procname));
}

}  // namespace

const std::string& XmlNodeObj::fText() const {
  if (k_ == XmlNodeKind::xnElement) raiseField("fText", k_, "fText");
  return text_;
}

void XmlNodeObj::setText(std::string text) {
  if (k_ == XmlNodeKind::xnElement) raiseField("fText", k_, "setText");
  text_ = std::move(text);
}

const std::string& XmlNodeObj::fTag() const {
  if (k_ != XmlNodeKind::xnElement) raiseField("fTag", k_, "fTag");
  return text_;
}

void XmlNodeObj::setTag(std::string tag) {
  if (k_ != XmlNodeKind::xnElement) raiseField("fTag", k_, "setTag");
  text_ = std::move(tag);
}

const std::vector<XmlNode>& XmlNodeObj::s() const {
  if (k_ != XmlNodeKind::xnElement) raiseField("s", k_, "s");
  return children_;
}

std::vector<XmlNode>& XmlNodeObj::s() {
  if (k_ != XmlNodeKind::xnElement) raiseField("s", k_, "s");
  return children_;
}

const StringTable& XmlNodeObj::fAttr() const {
  if (k_ != XmlNodeKind::xnElement) raiseField("fAttr", k_, "fAttr");
  return attr_;
}

void XmlNodeObj::setAttr(StringTable table) {
  if (k_ != XmlNodeKind::xnElement) raiseField("fAttr", k_, "setAttr");
  attr_ = std::move(table);
}

XmlNode newXmlNode(XmlNodeKind kind) { return std::make_shared<XmlNodeObj>(kind); }

XmlNode newXmlTree(std::string_view tag, std::vector<XmlNode> children, StringTable attributes) {
  XmlNode node = newXmlNode(XmlNodeKind::xnElement);
  node->setTag(std::string(tag));
  node->s() = std::move(children);
  node->setAttr(std::move(attributes));
  return node;
}

XmlNode newText(std::string_view text) {
  XmlNode node = newXmlNode(XmlNodeKind::xnText);
  node->setText(std::string(text));
  return node;
}

XmlNodeObj::~XmlNodeObj() {
  if (children_.empty()) return;
  // Children held only here are emptied into `orphans` before they die, so
  // each destructor that runs has no children left to recurse into.
  std::vector<XmlNode> orphans = std::move(children_);
  while (!orphans.empty()) {
    XmlNode node = std::move(orphans.back());
    orphans.pop_back();
    if (node && node.use_count() == 1 && !node->children_.empty()) {
      for (XmlNode& child : node->children_) orphans.push_back(std::move(child));
      node->children_.clear();
    }
  }
}

namespace {

// Whether `target` is `root` or anywhere below it. A node shared by several
// parents is looked below once.
bool reaches(const XmlNodeObj* root, const XmlNodeObj* target) {
  std::vector<const XmlNodeObj*> pending{root};
  std::unordered_set<const XmlNodeObj*> seen;
  while (!pending.empty()) {
    const XmlNodeObj* node = pending.back();
    pending.pop_back();
    if (node == target) return true;
    if (node->kind() != XmlNodeKind::xnElement || node->s().empty() || !seen.insert(node).second) continue;
    for (const XmlNode& child : node->s()) {
      if (child) pending.push_back(child.get());
    }
  }
  return false;
}

}  // namespace

void addChild(const XmlNode& parent, XmlNode child) {
  std::vector<XmlNode>& children = parent->s();
  if (child && reaches(child.get(), parent.get())) {
    throw failure::ValueError("a node cannot be added to itself or below itself", FAILURE_SITE("addChild"));
  }
  children.push_back(std::move(child));
}

const XmlNode& childAt(const XmlNode& element, std::int64_t index) {
  const std::vector<XmlNode>& children = element->s();
  const auto count = static_cast<std::int64_t>(children.size());
  if (index < 0 || index >= count) {
    throw failure::IndexError("index " + std::to_string(index) + " not in 0 .. " + std::to_string(count - 1),
                            FAILURE_SITE("childAt"));
  }
  return children[static_cast<std::size_t>(index)];
}

std::int64_t childCount(const XmlNode& element) { return static_cast<std::int64_t>(element->s().size()); }

}  // namespace svgtext
