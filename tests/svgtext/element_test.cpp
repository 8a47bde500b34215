// Building element trees: what a new node holds, which fields each kind
// exposes, and that nodes and tables are shared rather than copied while
// strings are copied.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "support/expect_failure.hpp"

namespace svgtext {
namespace {

using testsupport::expectFailure;

// Listed in numeric order, 0 to 4. The tests that loop over kinds walk this array, so a new kind
// stays untested by them until it is added here.
constexpr XmlNodeKind kAllKinds[] = {XmlNodeKind::xnText, XmlNodeKind::xnElement, XmlNodeKind::xnCData,
                                     XmlNodeKind::xnEntity, XmlNodeKind::xnComment};

// The field-guard test indexes its table of kind names with these numbers, so reordering the
// enumeration would make it expect the wrong name.
TEST(XmlNode, KindsHaveTheirNumericValues) {
  EXPECT_EQ(static_cast<int>(XmlNodeKind::xnText), 0);
  EXPECT_EQ(static_cast<int>(XmlNodeKind::xnElement), 1);
  EXPECT_EQ(static_cast<int>(XmlNodeKind::xnCData), 2);
  EXPECT_EQ(static_cast<int>(XmlNodeKind::xnEntity), 3);
  EXPECT_EQ(static_cast<int>(XmlNodeKind::xnComment), 4);
}

// An element starts with a null attribute table, not an empty one. The branch on the kind is
// needed because reading a field that belongs to another kind raises FieldError.
TEST(XmlNode, NewNodeIsEmpty) {
  for (XmlNodeKind kind : kAllKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    const XmlNode node = newXmlNode(kind);
    EXPECT_EQ(node->kind(), kind);
    EXPECT_EQ(node->fClientData, 0);
    if (kind == XmlNodeKind::xnElement) {
      EXPECT_EQ(node->fTag(), "");
      EXPECT_TRUE(node->s().empty());
      EXPECT_EQ(node->fAttr(), nullptr);
    } else {
      EXPECT_EQ(node->fText(), "");
    }
  }
}

// Tag, children and table belong to elements only; text to every other kind.
TEST(XmlNode, FieldGuardsNameFieldAndKind) {
  // `field` is the name expected in the message, which need not be the accessor's own: both
  // `fTag()` and `setTag()` must report `fTag`.
  struct Access {
    std::string_view field;
    bool elementOnly;
    std::function<void(XmlNodeObj&)> use;
  };
  // `s` is tried through a mutable and a const reference, because the two calls can resolve to
  // different overloads and both need the guard.
  const Access kAccesses[] = {
      {"fText", false, [](XmlNodeObj& n) { (void)n.fText(); }},
      {"fText", false, [](XmlNodeObj& n) { n.setText("t"); }},
      {"fTag", true, [](XmlNodeObj& n) { (void)n.fTag(); }},
      {"fTag", true, [](XmlNodeObj& n) { n.setTag("g"); }},
      {"s", true, [](XmlNodeObj& n) { (void)n.s(); }},
      {"s", true, [](XmlNodeObj& n) { (void)static_cast<const XmlNodeObj&>(n).s(); }},
      {"fAttr", true, [](XmlNodeObj& n) { (void)n.fAttr(); }},
      {"fAttr", true, [](XmlNodeObj& n) { n.setAttr(nullptr); }},
  };
  const std::string_view kindNames[] = {"xnText", "xnElement", "xnCData", "xnEntity", "xnComment"};
  for (XmlNodeKind kind : kAllKinds) {
    for (std::size_t a = 0; a < std::size(kAccesses); ++a) {
      const Access& access = kAccesses[a];
      SCOPED_TRACE(std::string(kindNames[static_cast<int>(kind)]) + " access " + std::to_string(a));
      // A fresh node for each access keeps an earlier setter from influencing a later one.
      const XmlNode node = newXmlNode(kind);
      // Comparing the two flags covers both directions. For an xnText node, `fTag` gives true ==
      // false and is refused, while `fText` gives false == false and is allowed.
      const bool allowed = access.elementOnly == (kind == XmlNodeKind::xnElement);
      if (allowed) {
        EXPECT_NO_THROW(access.use(*node));
      } else {
        expectFailure([&] { access.use(*node); }, "FieldError",
                      "field '" + std::string(access.field) + "' is not accessible for a node of kind " +
                          std::string(kindNames[static_cast<int>(kind)]));
      }
    }
  }
}

// The tree functions rely on the guard of `s`. Asking a text node for child 0 therefore reports
// the wrong kind of node, not a bad index.
TEST(XmlNode, TreeOperationsOnANonElementRaiseFieldError) {
  const XmlNode text = newText("t");
  const std::string message = "field 's' is not accessible for a node of kind xnText";
  expectFailure([&] { addChild(text, newText("u")); }, "FieldError", message);
  expectFailure([&] { (void)childAt(text, 0); }, "FieldError", message);
  expectFailure([&] { (void)childCount(text); }, "FieldError", message);
}

// The message gives the valid range as 0 to the child count minus one, so two children read as 0
// .. 1.
TEST(XmlNode, ChildAtOutsideTheChildrenRaisesIndexError) {
  const XmlNode a = newText("a");
  const XmlNode b = newXmlTree("b", {}, nullptr);
  const XmlNode parent = newXmlTree("g", {a, b}, nullptr);
  EXPECT_EQ(childAt(parent, 0), a);
  EXPECT_EQ(childAt(parent, 1), b);
  EXPECT_EQ(childCount(parent), 2);

  struct Case {
    int line;
    std::int64_t index;
    std::string_view message;
  };
  // The extreme indices catch a narrowing conversion: cut to 32 bits, INT64_MIN would become 0 and
  // quietly return the first child.
  const Case kCases[] = {
      {__LINE__, 2, "index 2 not in 0 .. 1"},
      {__LINE__, -1, "index -1 not in 0 .. 1"},
      {__LINE__, INT64_MIN, "index -9223372036854775808 not in 0 .. 1"},
      {__LINE__, INT64_MAX, "index 9223372036854775807 not in 0 .. 1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    expectFailure([&] { (void)childAt(parent, c.index); }, "IndexError", c.message);
  }
  // With no children the upper bound is 0 - 1, so the range is printed as 0 .. -1.
  expectFailure([] { (void)childAt(newXmlTree("g", {}, nullptr), 0); }, "IndexError",
                "index 0 not in 0 .. -1");
}

TEST(XmlNode, NewXmlTreeCopiesTagAndSharesChildrenAndTable) {
  std::string tag = "rect";
  const XmlNode child = newText("c");
  const StringTable table = toXmlAttributes({{"x", "0"}});
  const XmlNode node = newXmlTree(tag, {child}, table);
  // A node that merely viewed the caller's string would now report "Rect".
  tag[0] = 'R';
  EXPECT_EQ(node->kind(), XmlNodeKind::xnElement);
  EXPECT_EQ(node->fTag(), "rect");
  EXPECT_EQ(node->fAttr(), table);  // the same table, so later puts show
  ASSERT_EQ(childCount(node), 1);
  // This compares handles, not contents, so an equal copy of the child would fail.
  EXPECT_EQ(childAt(node, 0), child);
}

TEST(XmlNode, NewTextCopiesItsText) {
  std::string text = "label";
  const XmlNode node = newText(text);
  text = "other";
  EXPECT_EQ(node->kind(), XmlNodeKind::xnText);
  EXPECT_EQ(node->fText(), "label");
}

// The parent already holds "0", so the two added nodes must land at indices 1 and 2.
TEST(XmlNode, AddChildAppendsAReferenceInOrder) {
  const XmlNode parent = newXmlTree("g", {newText("0")}, nullptr);
  const XmlNode inner = newXmlTree("g", {}, nullptr);
  addChild(parent, inner);
  addChild(parent, newText("2"));
  ASSERT_EQ(childCount(parent), 3);
  EXPECT_EQ(childAt(parent, 1), inner);
  EXPECT_EQ(childAt(parent, 2)->fText(), "2");

  // Filling the attached element changes what the parent holds.
  addChild(inner, newText("late"));
  EXPECT_EQ(childCount(childAt(parent, 1)), 1);
}

// Dropping empty text would also change the output: an element with an empty text child is written
// with a separate closing tag, one without children in the short form.
TEST(XmlNode, EmptyTextStillCountsAsAChild) {
  const XmlNode node = newXmlTree("text", {newText("")}, nullptr);
  EXPECT_EQ(childCount(node), 1);
}

// A tree would hold itself: refused before anything changes.
TEST(XmlNode, AddingANodeToItselfOrBelowItselfRaisesValueError) {
  const XmlNode root = newXmlTree("svg", {}, nullptr);
  const XmlNode group = newXmlTree("g", {}, nullptr);
  const XmlNode leaf = newXmlTree("rect", {}, nullptr);
  addChild(root, group);
  addChild(group, leaf);
  constexpr std::string_view kMessage = "a node cannot be added to itself or below itself";
  struct Case {
    int line;
    XmlNode parent, child;
  };
  // The tree is svg > g > rect, so the cases cover a node added to itself, and an ancestor added
  // one or two levels below itself.
  const Case kCases[] = {
      {__LINE__, root, root},
      {__LINE__, group, root},
      {__LINE__, leaf, root},
      {__LINE__, leaf, group},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Counting before the attempt shows that a refused call leaves the children as they were.
    const std::int64_t before = childCount(c.parent);
    expectFailure([&] { addChild(c.parent, c.child); }, "ValueError", kMessage, "addChild");
    EXPECT_EQ(childCount(c.parent), before);
  }
  // The same node twice side by side is a shared child, not a cycle.
  addChild(root, leaf);
  // The root now has two element children, which go on separate lines, while the group's single
  // child stays inline. The shared rect is written once under each parent.
  EXPECT_EQ(toText(root), "<svg>\n  <g><rect /></g>\n  <rect />\n</svg>");
}

// Each level holds the next one twice: the cycle check looks below a shared
// node once, not once per path to it (2^60 here).
TEST(XmlNode, CycleCheckLooksBelowASharedNodeOnce) {
  const XmlNode top = newXmlTree("g", {}, nullptr);
  XmlNode level = top;
  // After the loop `level` is the last of 61 distinct nodes, 60 links below `top`.
  for (int i = 0; i < 60; ++i) {
    const XmlNode next = newXmlTree("g", {}, nullptr);
    addChild(level, next);
    addChild(level, next);
    level = next;
  }
  testsupport::expectFailure([&] { addChild(level, top); }, "ValueError",
                             "a node cannot be added to itself or below itself", "addChild");
  // The accepted case matters too: the new svg is nowhere below `top`, so no early match can cut
  // the search short.
  addChild(newXmlTree("svg", {}, nullptr), top);
}

// Neither writing nor freeing a tree recurses on the call stack.
TEST(XmlNode, AMillionLevelsDeepAreWrittenAndFreed) {
  constexpr int kDepth = 1'000'000;
  std::string expected;
  {
    const XmlNode root = newXmlTree("a", {}, nullptr);
    // This second handle is declared after `root` and so is destroyed before it, which leaves the
    // release of `root` to bring down the whole chain.
    XmlNode deepest = root;
    for (int i = 1; i < kDepth; ++i) {
      XmlNode child = newXmlTree("a", {}, nullptr);
      addChild(deepest, child);
      // Moving hands over the local reference; the node stays alive in any case because its parent
      // holds it.
      deepest = std::move(child);
    }
    addChild(deepest, newText("x"));
    const std::string text = toText(root);
    // Each level writes `<a>` and `</a>`, 3 + 4 = 7 bytes, and the text adds one. Single children
    // stay inline, so depth adds no line feeds or spaces.
    EXPECT_EQ(text.size(), std::size_t{kDepth} * 7 + 1);
    EXPECT_EQ(text.substr(0, 7), "<a><a><");
    // The opening tags fill the first 3 * kDepth bytes. Stepping back 3 lands on the innermost
    // one, and 9 bytes from there reach the start of the next closing tag.
    EXPECT_EQ(text.substr(std::size_t{kDepth} * 3 - 3, 9), "<a>x</a><");
    EXPECT_EQ(text.substr(text.size() - 8), "</a></a>");
  }  // every node freed here
}

}  // namespace
}  // namespace svgtext
