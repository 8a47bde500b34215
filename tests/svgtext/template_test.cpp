// TemplateSink: a placeholder tree serialised once gives fixed text and
// holes that, filled with values escaped for each hole's context, are the
// text of the tree built with the values themselves.
#include "emblemwright/svgtext/template.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "emblemwright/svgtext/string_table.hpp"
#include "support/expect_failure.hpp"

namespace svgtext {
namespace {

using Values = std::array<std::string, 3>;

// A small tree with a value alone, inside a longer value, and in a text run.
XmlNode tree(const Values& v) {
  const XmlNode root = newXmlTree("g", {},
                                  toXmlAttributes({{"fill", v[0]}, {"style", "fill:" + v[1] + ";"}}));
  const XmlNode text = newXmlTree("text", {}, toXmlAttributes({{"x", v[0]}}));
  addChild(text, newText(v[2]));
  addChild(root, text);
  addChild(root, newXmlTree("rect", {}, nullptr));
  return root;
}

std::string fill(const TemplateSink& shape, const Values& v) {
  std::string out;
  std::size_t at = 0;
  for (const Hole& hole : shape.holes()) {
    out.append(shape.fixed(), at, hole.offset - at);
    appendEscaped(out, v[hole.slot], hole.context);
    at = hole.offset;
  }
  out.append(shape.fixed(), at);
  return out;
}

TEST(TemplateSink, HolesKeepTheirPlaceAndContext) {
  const Values placeholders = {TemplateSink::placeholder(0), TemplateSink::placeholder(1),
                               TemplateSink::placeholder(2)};
  TemplateSink shape;
  write(shape, tree(placeholders));
  ASSERT_EQ(shape.holes().size(), 4u);
  EXPECT_EQ(shape.holes()[2].slot, 0);
  EXPECT_EQ(shape.holes()[2].context, Escape::attribute);
  EXPECT_EQ(shape.holes()[3].slot, 2);
  EXPECT_EQ(shape.holes()[3].context, Escape::text);
  EXPECT_EQ(shape.fixed().find('\x01'), std::string::npos);

  struct Case {
    int line;
    Values values;
  };
  const Case kCases[] = {
      {__LINE__, {"", "", ""}},
      {__LINE__, {"#fff", "red", "Build"}},
      {__LINE__, {"it's", "a\"b<c>", "R&D's <1>"}},
      {__LINE__, {"\xE2\x9D\xA4", "\n\t", "&amp;"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(fill(shape, c.values), toText(tree(c.values)));
  }
}

TEST(TemplateSink, RefusesPlaceholdersWhereNoValueGoes) {
  TemplateSink shape;
  const XmlNode misplaced = newXmlTree("g" + TemplateSink::placeholder(0), {}, nullptr);
  testsupport::expectFailure([&] { write(shape, misplaced); }, "ValueError", "placeholder in markup");
  TemplateSink cut;
  testsupport::expectFailure([&] { cut.putEscaped("a\x01", Escape::text); }, "ValueError",
                             "placeholder cut short");
}

}  // namespace
}  // namespace svgtext
