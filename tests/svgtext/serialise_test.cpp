// The exact text form of element trees: the three child layouts, the
// empty-element form, both escape tables and the absence of any declaration
// or final line feed. Expected texts are written out in full, byte for byte.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "serialise_internal.hpp"
#include "support/expect_failure.hpp"

namespace svgtext {
namespace {

using namespace std::string_view_literals;

// Attributes are given here in reading order but written in the table's own order, so the expected
// texts often list them differently.
XmlNode el(std::string_view tag, std::initializer_list<Attr> attrs, std::vector<XmlNode> children = {}) {
  return newXmlTree(tag, std::move(children), toXmlAttributes(attrs));
}

// For the kinds that carry text; with xnElement the `setText` call would raise FieldError.
XmlNode nodeOf(XmlNodeKind kind, std::string_view text) {
  XmlNode node = newXmlNode(kind);
  node->setText(std::string(text));
  return node;
}

// Covers the attribute order, the layouts and the text escapes in one tree. The outer group has
// three element children and puts each on its own line, while the text element and the inner group
// have one child each and stay on one line.
TEST(Serialise, TextGroupExample) {
  const XmlNode tree = el(
      "g", {{"font-family", "Monospace"}, {"font-size", "11"}, {"fill", "#333"}},
      {
          el("rect", {{"x", "0"},
                      {"y", "0"},
                      {"width", "40"},
                      {"height", "20"},
                      {"rx", "4"},
                      {"ry", "4"},
                      {"style", "fill:#333"}}),
          el("text", {{"x", "20"}, {"y", "14.0"}, {"fill", "#333"}}, {newText("R&D's <1>")}),
          el("g", {{"mask", "url(#gradient)"}},
             {el("path", {{"fill", "url(#gradient)"}, {"d", "M0 0h40v20H0z"}})}),
      });
  // `font-family` is given first but written last: the order comes from the table, not from
  // insertion. A change to the hash or the slot search would show up here.
  EXPECT_EQ(toText(tree),
            "<g font-size=\"11\" fill=\"#333\" font-family=\"Monospace\">\n"
            "  <rect style=\"fill:#333\" width=\"40\" y=\"0\" x=\"0\" rx=\"4\" height=\"20\" ry=\"4\" />\n"
            "  <text y=\"14.0\" x=\"20\" fill=\"#333\">R&amp;D&apos;s &lt;1&gt;</text>\n"
            "  <g mask=\"url(#gradient)\"><path fill=\"url(#gradient)\" d=\"M0 0h40v20H0z\" /></g>\n"
            "</g>");
}

// A single child with several element children indents them from its own
// level, not from the column it starts in.
TEST(Serialise, SingleChildIndentsFromItsOwnLevel) {
  const XmlNode filter = el(
      "filter", {{"id", "drop_shadow"}, {"x", "0"}, {"y", "0"}, {"width", "200%"}, {"height", "200%"}},
      {
          el("feOffset", {{"result", "offOut"}, {"in", "SourceAlpha"}, {"dx", "1"}, {"dy", "1"}}),
          el("feGaussianBlur", {{"result", "blurOut"}, {"in", "offOut"}, {"stdDeviation", "1"}}),
          el("feBlend", {{"in", "SourceGraphic"}, {"in2", "blurOut"}, {"mode", "normal"}}),
      });
  // A table without entries adds nothing after the tag name, not even a space.
  const XmlNode defs = newXmlTree("defs", {filter}, newStringTable(TableMode::modeCaseSensitive));
  const XmlNode svg = el("svg", {{"width", "90"}, {"height", "20"}},
                         {defs, el("g", {{"mask", "url(#gradient)"}})});
  // Each level adds two spaces: `defs` is at 2, `filter` counts as 4 although it starts right
  // after `<defs>`, its children are at 6, and its closing tag returns to 4.
  EXPECT_EQ(toText(svg),
            "<svg width=\"90\" height=\"20\">\n"
            "  <defs><filter width=\"200%\" y=\"0\" x=\"0\" id=\"drop_shadow\" height=\"200%\">\n"
            "      <feOffset in=\"SourceAlpha\" dy=\"1\" result=\"offOut\" dx=\"1\" />\n"
            "      <feGaussianBlur in=\"offOut\" result=\"blurOut\" stdDeviation=\"1\" />\n"
            "      <feBlend in2=\"blurOut\" mode=\"normal\" in=\"SourceGraphic\" />\n"
            "    </filter></defs>\n"
            "  <g mask=\"url(#gradient)\" />\n"
            "</svg>");
}

// A single text child is enough to put the whole element in mixed layout, where added white space
// would become part of the content. Comment text gets the text escapes and a space on either side,
// an entity name is wrapped in `&` and `;`, and CDATA is written raw.
TEST(Serialise, MixedContentIsWrittenBackToBack) {
  const XmlNode text = newXmlTree("text", {}, nullptr);
  addChild(text, newText("a"));
  addChild(text, newXmlTree("b", {newText("b")}, nullptr));
  addChild(text, nodeOf(XmlNodeKind::xnEntity, "amp"));
  addChild(text, nodeOf(XmlNodeKind::xnComment, "it's"));
  addChild(text, nodeOf(XmlNodeKind::xnCData, "<raw>&"));
  EXPECT_EQ(toText(text), "<text>a<b>b</b>&amp;<!-- it&apos;s --><![CDATA[<raw>&]]></text>");
}

// Values are delimited by double quotes, so a double quote inside must be escaped while an
// apostrophe can stay as it is.
TEST(Serialise, AttributeValueQuotes) {
  EXPECT_EQ(toText(el("e", {{"v", "say \"hi\" & it's <ok>"}})),
            "<e v=\"say &quot;hi&quot; &amp; it's &lt;ok&gt;\" />");
}

// Which children decide the layout: only text and entity children make
// content mixed; a null child counts as neither but still gets its
// indentation string in element-only content.
TEST(Serialise, ChildLayouts) {
  struct Case {
    int line;
    XmlNode tree;
    std::string_view text;
  };
  // Line breaks need at least two children and no text or entity among them. The short form
  // depends on the number of children, not on what they write: a lone null child writes nothing,
  // yet gives `<g></g>` instead of `<g />`.
  const Case kCases[] = {
      {__LINE__, newXmlTree("name", {}, nullptr), "<name />"},
      {__LINE__, el("text", {{"x", "1"}}, {newText("")}), "<text x=\"1\"></text>"},
      {__LINE__, el("e", {{"filter", ""}}), "<e filter=\"\" />"},
      {__LINE__, el("g", {}, {el("a", {}), el("b", {})}), "<g>\n  <a />\n  <b />\n</g>"},
      {__LINE__, el("g", {}, {newText("x"), el("b", {})}), "<g>x<b /></g>"},
      {__LINE__, el("g", {}, {el("b", {}), newText("x")}), "<g><b />x</g>"},
      {__LINE__, el("g", {}, {el("b", {}), nodeOf(XmlNodeKind::xnEntity, "nbsp")}), "<g><b />&nbsp;</g>"},
      {__LINE__, el("g", {}, {el("b", {}), nodeOf(XmlNodeKind::xnComment, "c")}),
       "<g>\n  <b />\n  <!-- c -->\n</g>"},
      {__LINE__, el("g", {}, {nodeOf(XmlNodeKind::xnCData, "d"), nodeOf(XmlNodeKind::xnComment, "c")}),
       "<g>\n  <![CDATA[d]]>\n  <!-- c -->\n</g>"},
      {__LINE__, el("g", {}, {nullptr, el("a", {})}), "<g>\n  \n  <a />\n</g>"},
      {__LINE__, el("g", {}, {nullptr}), "<g></g>"},
      {__LINE__, el("g", {}, {nodeOf(XmlNodeKind::xnComment, "")}), "<g><!--  --></g>"},
      {__LINE__, el("g", {}, {nodeOf(XmlNodeKind::xnCData, "")}), "<g><![CDATA[]]></g>"},
      // Mixed content at one level does not stop the level below from
      // indenting its own element-only children.
      {__LINE__, el("p", {}, {newText("t"), el("q", {}, {el("a", {}), el("b", {})})}),
       "<p>t<q>\n    <a />\n    <b />\n  </q></p>"},
      {__LINE__, el("a", {}, {el("b", {}, {el("c", {}), el("d", {})}), el("e", {})}),
       "<a>\n  <b>\n    <c />\n    <d />\n  </b>\n  <e />\n</a>"},
      {__LINE__, newText("a<b"), "a&lt;b"},
      {__LINE__, nullptr, ""},
      // Names, tags, entity names and CDATA are never escaped.
      {__LINE__, el("a&b", {{"x<y", "1"}}, {nodeOf(XmlNodeKind::xnEntity, "<&>")}),
       "<a&b x<y=\"1\">&<&>;</a&b>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(toText(c.tree), c.text);
  }
}

// Each special byte through both tables, and bytes that must pass through
// unchanged: line feed, tab, control bytes, NUL and UTF-8.
TEST(Serialise, EscapeTables) {
  // `asText` is also the expected form inside a comment, which shares the text table. The two
  // columns differ just where an apostrophe occurs.
  struct Case {
    int line;
    std::string_view in;
    std::string_view asText;
    std::string_view asAttr;
  };
  // The escaper does not recognise existing entities, so `&amp;` has its ampersand escaped again.
  // Nor does it check UTF-8: the lone bytes 0x80 and 0xff pass through. The `sv` suffix on the
  // text with a zero byte keeps its length at 3; a view made from a plain literal would end after
  // the `a`.
  const Case kCases[] = {
      {__LINE__, "<", "&lt;", "&lt;"},
      {__LINE__, ">", "&gt;", "&gt;"},
      {__LINE__, "&", "&amp;", "&amp;"},
      {__LINE__, "\"", "&quot;", "&quot;"},
      {__LINE__, "'", "&apos;", "'"},
      {__LINE__, "&amp;", "&amp;amp;", "&amp;amp;"},
      {__LINE__, "/=;#%", "/=;#%", "/=;#%"},
      {__LINE__, "a\nb\tc\rd", "a\nb\tc\rd", "a\nb\tc\rd"},
      {__LINE__, "\x01\x1f\x7f"sv, "\x01\x1f\x7f"sv, "\x01\x1f\x7f"sv},
      {__LINE__, "a\0b"sv, "a\0b"sv, "a\0b"sv},
      {__LINE__, "I \xe2\x99\xa5 SVG", "I \xe2\x99\xa5 SVG", "I \xe2\x99\xa5 SVG"},
      {__LINE__, "\x80\xff", "\x80\xff", "\x80\xff"},
      {__LINE__, "<<''>>", "&lt;&lt;&apos;&apos;&gt;&gt;", "&lt;&lt;''&gt;&gt;"},
      {__LINE__, "", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const XmlNode text = newXmlTree("t", {newText(c.in)}, nullptr);
    EXPECT_EQ(toText(text), "<t>" + std::string(c.asText) + "</t>");

    EXPECT_EQ(toText(nodeOf(XmlNodeKind::xnComment, c.in)), "<!-- " + std::string(c.asText) + " -->");

    // The value goes straight into a table made for this case, so no attribute from an earlier
    // case can appear in the output.
    const StringTable attrs = newStringTable(TableMode::modeCaseSensitive);
    attrs->put("v", std::string(c.in));
    EXPECT_EQ(toText(newXmlTree("t", {}, attrs)), "<t v=\"" + std::string(c.asAttr) + "\" />");
  }
}

// An icon's data URI is one long attribute value with no special byte.
TEST(Serialise, LongAttributeValuePassesThroughWhole) {
  // 3 << 20 is 3,145,728 bytes. The letters placed every 77 bytes run a, z, y and so on, because
  // 77 % 26 is 25, and repeat after 77 * 26 = 2,002 bytes. A block copied to the wrong offset
  // would therefore show, which a run of equal letters would hide.
  std::string value(3 << 20, 'A');
  for (std::size_t i = 0; i < value.size(); i += 77) value[i] = static_cast<char>('a' + i % 26);
  const XmlNode image = el("image", {{"xlink:href", value}});
  EXPECT_EQ(toText(image), "<image xlink:href=\"" + value + "\" />");
}

// A null table and an empty one must be interchangeable, since elements are built both ways. The
// same child is used twice in each parent and is written out both times.
TEST(Serialise, AbsentAndEmptyTableWriteTheSame) {
  const XmlNode child = el("a", {});
  const XmlNode absent = newXmlTree("g", {child, child}, nullptr);
  const XmlNode empty = newXmlTree("g", {child, child}, newStringTable(TableMode::modeCaseSensitive));
  EXPECT_EQ(toText(absent), toText(empty));
  EXPECT_EQ(toText(absent), "<g>\n  <a />\n  <a />\n</g>");
}

// Attachment stores a reference: the renderer fills elements after attaching
// them, and a table filled after the element was made is written too.
TEST(Serialise, FillingAfterAttachingShowsInTheParent) {
  const XmlNode svg = newXmlTree("svg", {}, nullptr);
  const StringTable attrs = newStringTable(TableMode::modeCaseSensitive);
  const XmlNode g = newXmlTree("g", {}, attrs);
  addChild(svg, g);
  EXPECT_EQ(toText(svg), "<svg><g /></svg>");

  // The element is filled through the handle read back from the parent, not through `g`, which
  // shows that both refer to the same node.
  addChild(childAt(svg, 0), el("rect", {}));
  addChild(childAt(svg, 0), newText("t"));
  attrs->put("mask", "m");
  // The text child turns `g` into mixed content, so the rect is not moved to its own line, and
  // `svg` still has a single child.
  EXPECT_EQ(toText(svg), "<svg><g mask=\"m\"><rect />t</g></svg>");
}

// `indent` is the column of the node itself and `step` is added for each level below.
TEST(Serialise, AddAppendsWithGivenIndentStepAndLineBreaks) {
  const XmlNode tree = el("g", {}, {el("a", {}), el("b", {}, {el("c", {}), el("d", {})})});
  struct Case {
    int line;
    std::int64_t indent;
    std::int64_t step;
    bool lineBreaks;
    std::string_view text;
  };
  // With indent 4 and step 3, children sit at 4 + 3 = 7, grandchildren at 10, and the outer
  // closing tag at 4. The outer opening tag gets no spaces, since placing it is up to the caller.
  // With step 0 all levels share the starting column, so indent 1 puts one space before each child
  // and each closing tag that follows separated children.
  const Case kCases[] = {
      {__LINE__, 0, 2, true, "<g>\n  <a />\n  <b>\n    <c />\n    <d />\n  </b>\n</g>"},
      {__LINE__, 4, 3, true,
       "<g>\n       <a />\n       <b>\n          <c />\n          <d />\n       </b>\n    </g>"},
      // Without line breaks the spaces are still written.
      {__LINE__, 0, 2, false, "<g>  <a />  <b>    <c />    <d />  </b></g>"},
      {__LINE__, 1, 0, false, "<g> <a /> <b> <c /> <d /> </b> </g>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Text already in the output must survive, as `add` appends to it.
    std::string out = "kept|";
    internal::add(out, tree, c.indent, c.step, c.lineBreaks);
    EXPECT_EQ(out, "kept|" + std::string(c.text));
  }
  // A null node is no failure: nothing is written and the output stays as it was.
  std::string out = "kept";
  internal::add(out, nullptr, 0, 2, true);
  EXPECT_EQ(out, "kept");
}

// The child's column would be the largest 64-bit value plus 1. The lone child is written inline
// and needs no indentation, yet the sum is still checked, so the call raises instead of wrapping
// to a negative column.
TEST(Serialise, IndentationThatWouldWrapIsAnOverflow) {
  const XmlNode root = newXmlTree("a", {newXmlTree("b", {}, nullptr)}, nullptr);
  std::string out;
  testsupport::expectFailure(
      [&] { internal::add(out, root, std::numeric_limits<std::int64_t>::max(), 1, true); }, "OverflowError",
      "over- or underflow", "add");
}

}  // namespace
}  // namespace svgtext
