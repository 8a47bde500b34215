// toSvg byte for byte against golden documents, and the properties that must
// hold in every revision.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/render.hpp"
#include "files.hpp"
#include "emblemwright/failure/failure.hpp"
#include "golden.hpp"
#include "sample_badges.hpp"
#include "support/expect_failure.hpp"

namespace emblemwright {
// googletest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Revision; in the anonymous namespace below it would not be found from inside the library.
void PrintTo(Revision r, std::ostream* os) { *os << "v" << static_cast<int>(r); }
}  // namespace emblemwright

namespace {

using emblemwright::Badge;
using emblemwright::newBadge;
using emblemwright::Revision;
using emblemwright::toSvg;
using testsupport::matchesGolden;

using testsupport::cliDefaultBadge;
using testsupport::shadowBadge;

TEST(Render, WorkedExamples) {
  EXPECT_TRUE(matchesGolden("v3_open_source_shadow.svg", toSvg(shadowBadge(), Revision::v3)));
  EXPECT_TRUE(matchesGolden("v2_cli_defaults.svg", toSvg(cliDefaultBadge(), Revision::v2)));

  // Icons are read while rendering, so the directory and the file in it have to last until the
  // toSvg call below has returned.
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("empty.png"), "");
  Badge hello = newBadge("Hello", "world", "flat square", "#282A36", "fuchsia", "#e0e0e0", "black", 120, 20);
  emblemwright::setIcon(hello, dir.file("empty.png"));
  EXPECT_TRUE(matchesGolden("v1_sample_hello_empty_icon.svg", toSvg(hello, Revision::v1)));
}

TEST(Render, OwnCases) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("three.png"), "PNG");
  struct Case {
    // Holds the __LINE__ of the table row. The loop puts it into SCOPED_TRACE, so a failed
    // expectation leads back to its row and not just to the shared loop body.
    int line;
    std::string golden;
    Badge badge;
    Revision revision;
  };
  // A Badge is a handle to a record: fields are set with ->, and the fields not named here keep
  // what newBadge gave them.
  Badge bothShadows = newBadge("ab", "cde", "flat", "#111", "#222", "#333", "#444", 80, 20);
  bothShadows->label_shadow = bothShadows->value_shadow = true;
  bothShadows->dx = -2;
  bothShadows->dy = -3;
  // Puts the characters that XML reserves into both texts and the colours, and a two-byte UTF-8
  // character into the value. The text &amp; looks escaped already, so the golden document also
  // pins what becomes of its ampersand.
  Badge specials = newBadge("R&D's <1>", "\"q\" \xC3\xA9", "plastic square", "a\"b", "<c>", "it's", "&amp;",
                            90, 20);
  emblemwright::setFont(specials, "Font \"A\" & 'B'");
  // Negative and zero sizes are rendered, not refused: width -5, height 0 and font size -4 have to
  // give a document, because a throw from toSvg would fail the test.
  Badge negative = newBadge("neg", "", "", "#000", "#fff", "#fff", "#000", -5, 0);
  emblemwright::setFontSize(negative, -4);
  Badge small = newBadge("odd", "size", "Square", "#000", "#fff", "#fff", "#000", 60, 20);
  emblemwright::setFontSize(small, 11);
  Badge icon = newBadge("icon", "v", "flat square", "#000", "#fff", "#fff", "#000", 70, 20);
  // Three bytes are exactly one base64 group, so the embedded text ends without padding: PNG
  // becomes UE5H.
  emblemwright::setIcon(icon, dir.file("three.png"), "#abc");
  const Case kCases[] = {
      {__LINE__, "v3_both_shadows_negative_offsets.svg", bothShadows, Revision::v3},
      {__LINE__, "v3_escaped_texts_and_attributes.svg", specials, Revision::v3},
      {__LINE__, "v1_negative_and_zero_sizes.svg", negative, Revision::v1},
      {__LINE__, "v2_font_size_11_capital_square.svg", small, Revision::v2},
      {__LINE__, "v2_three_byte_icon_with_colour.svg", icon, Revision::v2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(matchesGolden(c.golden, toSvg(c.badge, c.revision)));
  }
}

// Returns the value of the first xlink:href, or "(none)", which no expected reference equals. The
// value must hold no raw quote, since the first one after it ends the value; base64 has none.
std::string iconReference(const std::string& document) {
  const std::string head = "xlink:href=\"";
  const auto start = document.find(head);
  if (start == std::string::npos) return "(none)";
  const auto end = document.find('"', start + head.size());
  // The head is 12 characters long. Found at 100 with the closing quote at 138, the value starts
  // at 112 and has 138 - 100 - 12 = 26 characters, as in the one-byte icon case below.
  return document.substr(start + head.size(), end - start - head.size());
}

// Collects a streamed document, and counts the pieces it came in.
class CollectingSink final : public emblemwright::DocumentSink {
 public:
  void write(std::string_view bytes) override {
    text += bytes;
    ++pieces;
  }
  std::string text;
  // Counts calls, not bytes, so an empty piece would count too, and 0 proves that the sink was
  // never called.
  std::size_t pieces = 0;
};

class EveryRevision : public testing::TestWithParam<Revision> {};
// Runs the TEST_P cases below for v1, v2 and v3. Revision::fitted is not in the list; tests that
// need it name it themselves.
INSTANTIATE_TEST_SUITE_P(All, EveryRevision, testing::Values(Revision::v1, Revision::v2, Revision::v3),
                         [](const testing::TestParamInfo<Revision>& param) {
                           // Names an instance by its revision. googletest requires these names to
                           // be unique and made of letters, digits or underscores.
                           return "v" + std::to_string(static_cast<int>(param.param));
                         });

TEST_P(EveryRevision, IconBytesAreEmbeddedUnbrokenAndReadAnew) {
  testsupport::TempDir dir;
  const std::string path = dir.file("icon.png");
  struct Case {
    int line;
    std::string bytes, reference;
  };
  // Sizes 0 to 3 go through both forms of padding. Of the 55 bytes of 0xFF, 54 give 72 slashes, as
  // six set bits are 63, and the last one gives "/w==". A line break anywhere in those 76
  // characters would show as a mismatch.
  const Case kCases[] = {
      {__LINE__, "", "data:image/png;base64,"},
      {__LINE__, "a", "data:image/png;base64,YQ=="},
      {__LINE__, "ab", "data:image/png;base64,YWI="},
      {__LINE__, "abc", "data:image/png;base64,YWJj"},
      {__LINE__, std::string(55, '\xff'), "data:image/png;base64," + std::string(72, '/') + "/w=="},
  };
  const Badge badge = newBadge("l", "v", "plastic", "a", "b", "c", "d", 50, 20);
  // Set once, before the file exists, while the loop rewrites the file for each row. An icon read
  // here, or kept from an earlier render, would fail the comparison. The const badge holds only
  // the handle still; the record behind it can change.
  emblemwright::setIcon(badge, path, "");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    testsupport::writeFile(path, c.bytes);
    const std::string document = toSvg(badge, GetParam());
    EXPECT_EQ(iconReference(document), c.reference);
    // The image comes last, right before the root's end tag.
    EXPECT_NE(document.find("\" />\n</svg>"), std::string::npos);
  }
}

TEST_P(EveryRevision, NoIconMeansNoImageAndNoFileAccess) {
  const Badge badge = newBadge("l", "v", "plastic", "a", "b", "c", "d", 50, 20);
  emblemwright::setIcon(badge, "", "#f00");
  EXPECT_EQ(toSvg(badge, GetParam()).find("<image"), std::string::npos);
}

TEST_P(EveryRevision, UnreadableIconsRaiseIOErrorWithTheErrno) {
  testsupport::TempDir dir;
  struct Case {
    int line;
    std::string path, message;
  };
  // The errno numbers and texts are those of Linux. The name with a NUL needs its length given, 4
  // + 1 + 4 = 9, because a std::string built from the bare literal would stop at "icon" and test
  // another file.
  const Case kCases[] = {
      {__LINE__, dir.file("missing.png"),
       "cannot open icon `" + dir.file("missing.png") + "`: errno: 2 `No such file or directory`"},
      {__LINE__, dir.path(), "cannot open icon `" + dir.path() + "`: errno: 21 `Is a directory`"},
      // The C calls would open "icon"; the name is refused as a whole.
      {__LINE__, std::string("icon\0.png", 9),
       "cannot open icon `" + std::string("icon\0.png", 9) + "`: errno: 22 `Invalid argument`"},
#ifndef _WIN32
      // Opens, then fails at the first read.
      {__LINE__, "/proc/self/mem", "errno: 5 `Input/output error`"},
#endif
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Badge badge = newBadge("l", "v", "plastic", "a", "b", "c", "d", 50, 20);
    emblemwright::setIcon(badge, c.path);
    testsupport::expectFailure([&] { (void)toSvg(badge, GetParam()); }, "IOError", c.message, "raiseEIO");
    // Streamed, the failure comes before anything reaches the sink.
    CollectingSink sink;
    testsupport::expectFailure([&] { emblemwright::toSvg(badge, GetParam(), sink); }, "IOError", c.message,
                               "raiseEIO");
    EXPECT_EQ(sink.pieces, 0u);
  }
}

TEST_P(EveryRevision, ShadowDefinitionsOnlyInTheCurrentRevision) {
  const std::string document = toSvg(shadowBadge(), GetParam());
  // One flag turns the test both ways: v3 must contain all four markers, and v1 and v2 none of
  // them, though the badge is the same.
  const bool current = GetParam() == Revision::v3;
  // Covers the definition as well as its use, since a filter attribute without the definition
  // would point at nothing.
  for (const char* marker : {"<defs>", "<filter", "filter=", "url(#drop_shadow)"}) {
    SCOPED_TRACE(marker);
    EXPECT_EQ(document.find(marker) != std::string::npos, current);
  }
}

TEST_P(EveryRevision, RenderingTwiceGivesTheSameTextAndLeavesTheBadge) {
  const Badge badge = shadowBadge();
  const std::string first = toSvg(badge, GetParam());
  EXPECT_EQ(toSvg(badge, GetParam()), first);
  EXPECT_EQ(badge->label, "Open source");
  // Together these two pin that no white space or byte order mark comes before the document and no
  // newline follows it.
  EXPECT_EQ(first.front(), '<');
  EXPECT_EQ(first.back(), '>');
}

// The document with every attribute value emptied.
std::string withoutValues(const std::string& document) {
  std::string shape;
  // Flips at each quote, so quotes have to come in pairs and a raw one in the text between tags
  // would turn the rest inside out. An escaped &quot; does no harm.
  bool inValue = false;
  for (char c : document) {
    if (c == '"') inValue = !inValue;
    // The flag has already flipped when this line runs, so an opening quote needs the second test
    // to be kept. The input rx="4" comes out as rx="", which leaves names, order and white space
    // to compare.
    if (!inValue || c == '"') shape += c;
  }
  return shape;
}

TEST(Render, StylesChangeValuesNotElements) {
  struct Case {
    int line;
    std::string style, radius, opacity;
  };
  // The two properties vary independently: the word square takes the radius from 4 to 0, and
  // plastic the opacity from 0 to .1. The match is case-sensitive, so "Square" gets the same
  // values as flat, and so does an empty style.
  const Case kCases[] = {
      {__LINE__, "plastic", "4", ".1"},    {__LINE__, "flat", "4", "0"},
      {__LINE__, "flat square", "0", "0"}, {__LINE__, "plastic square", "0", ".1"},
      {__LINE__, "Square", "4", "0"},      {__LINE__, "", "4", "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // A new badge for each row, because the style is written through the handle into the record.
    const Badge badge = shadowBadge();
    badge->style = c.style;
    const std::string document = toSvg(badge, Revision::v3);
    // The searched text runs on to the next rect, so it pins attribute order, line break and
    // indent too, and cannot match a rect elsewhere that only shares the radius.
    EXPECT_NE(document.find("rx=\"" + c.radius + "\" height=\"20\" ry=\"" + c.radius + "\" />\n    <rect"),
              std::string::npos);
    EXPECT_NE(document.find("<stop stop-opacity=\"" + c.opacity + "\" offset=\"1\" />"), std::string::npos);
    // The same elements and attributes as the plastic badge; only values
    // (radius, opacity and the positions that follow the radius) differ.
    EXPECT_EQ(withoutValues(document), withoutValues(toSvg(shadowBadge(), Revision::v3)));
  }
}

TEST(Render, TextYForSmallFontSizes) {
  struct Case {
    int line;
    std::int64_t fontSize;
    std::string y;
  };
  // The rows follow y = 9 + size / 2 with one decimal: size 3 gives 9 + 1.5 = 10.5, and size 2
  // gives 10.0 with its zero kept. Integer division would lose the half on the odd sizes.
  const Case kCases[] = {
      {__LINE__, 1, "9.5"},
      {__LINE__, 2, "10.0"},
      {__LINE__, 3, "10.5"},
      {__LINE__, 11, "14.5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Badge badge = cliDefaultBadge();
    emblemwright::setFontSize(badge, c.fontSize);
    EXPECT_NE(toSvg(badge, Revision::v2).find("<text y=\"" + c.y + "\""), std::string::npos);
  }
}

// The stream reads the icon 768 KiB at a time; its pieces of base64 must
// join to the text of the whole, on every side of a piece's edge.
TEST_P(EveryRevision, StreamedDocumentEqualsTheStringAcrossIconPieces) {
  testsupport::TempDir dir;
  const std::string path = dir.file("icon.png");
  // 786432 bytes, a multiple of 3, so a full piece encodes to 1048576 characters without padding
  // and the next can follow directly. It has to agree with the renderer's read buffer, or the
  // count of pieces below fails.
  constexpr std::size_t kPiece = 768 << 10;
  const std::vector<std::size_t> sizes = {
      0, 1, 2, 3, kPiece - 1, kPiece, kPiece + 1, kPiece + 2, 2 * kPiece, 2 * kPiece + 1, (5 << 20) + 1};
  const Badge badge = shadowBadge();
  emblemwright::setIcon(badge, path, "#abc");
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // Varies the bytes along the file, so that a piece lost, repeated or swapped changes the text;
    // a constant fill would hide a swap. The product is unsigned and may wrap.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    testsupport::writeFile(path, bytes);
    CollectingSink sink;
    emblemwright::toSvg(badge, GetParam(), sink);
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both documents on a mismatch, and
    // these run to megabytes.
    EXPECT_TRUE(sink.text == toSvg(badge, GetParam()));
    // The head, one piece of text per read buffer (at least one), the tail.
    EXPECT_EQ(sink.pieces, 2 + (size == 0 ? 0 : (size + kPiece - 1) / kPiece));
  }
}

TEST_P(EveryRevision, StreamedDocumentWithoutIconIsOnePiece) {
  for (const Badge& badge : {shadowBadge(), cliDefaultBadge()}) {
    CollectingSink sink;
    emblemwright::toSvg(badge, GetParam(), sink);
    EXPECT_EQ(sink.text, toSvg(badge, GetParam()));
    EXPECT_EQ(sink.pieces, 1u);
  }
}

// A failing sink ends the rendering with its own failure.
TEST(Render, StreamStopsAtTheSinksFailure) {
  class FullSink final : public emblemwright::DocumentSink {
   public:
    // Throws at the first write. The site "send" is expected back below, which shows that toSvg
    // lets the sink's failure through instead of raising one of its own.
    void write(std::string_view) override { throw failure::IOError("no room", FAILURE_SITE("send")); }
  } sink;
  testsupport::expectFailure([&] { emblemwright::toSvg(shadowBadge(), Revision::v3, sink); }, "IOError",
                             "no room", "send");
}

TEST(Render, NullBadgeRaisesValueError) {
  // A default-constructed handle refers to no record, and this is the null that the calls below
  // must refuse.
  const Badge none;
  CollectingSink sink;
  std::string into = "kept";
  testsupport::TempDir dir;
  struct Case {
    int line;
    std::string_view procname;
    std::function<void()> call;
  };
  // The last column pins which function reports the null: write and the three forms of toSvg
  // answer as toSvg, while suggestWidth and the setters give their own names.
  const Case kCases[] = {
      {__LINE__, "toSvg", [&] { (void)toSvg(none, Revision::v3); }},
      {__LINE__, "toSvg", [&] { toSvg(none, Revision::v1, into); }},
      {__LINE__, "toSvg", [&] { emblemwright::toSvg(none, Revision::v2, sink); }},
      {__LINE__, "toSvg", [&] { emblemwright::write(none, dir.file("out.svg"), Revision::v1); }},
      {__LINE__, "suggestWidth", [&] { (void)emblemwright::suggestWidth(none, Revision::v2); }},
      {__LINE__, "suggestWidth", [&] { (void)emblemwright::suggestWidth(none, Revision::fitted); }},
      {__LINE__, "setFont", [&] { emblemwright::setFont(none, "x"); }},
      {__LINE__, "setFontSize", [&] { emblemwright::setFontSize(none, 3); }},
      {__LINE__, "setIcon", [&] { emblemwright::setIcon(none, "a.png"); }},
      {__LINE__, "setIcon", [&] { emblemwright::setIcon(none, "a.png", "#fff"); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    testsupport::expectFailure(c.call, "ValueError", "badge is null", c.procname);
  }
  // Checked after all rows, since the outputs are shared: the null has to be found before the file
  // is created, the sink called or the string cleared.
  EXPECT_FALSE(testsupport::exists(dir.file("out.svg")));
  EXPECT_EQ(sink.pieces, 0u);
  EXPECT_EQ(into, "kept");
}

// Every entry of the renderer takes the one entry step: the same badge
// fails the same way through each, before any output is touched, and the
// fitted layout's mended texts are what suggestWidth measures too.
TEST(Render, EveryEntryTakesTheOneEntryStep) {
  using Entry = std::function<void(const Badge&, Revision)>;
  testsupport::TempDir dir;
  const std::string target = dir.file("out.svg");
  std::string into = "kept";
  CollectingSink sink;
  const Entry kEntries[] = {
      [](const Badge& b, Revision r) { (void)toSvg(b, r); },
      [&](const Badge& b, Revision r) { toSvg(b, r, into); },
      [&](const Badge& b, Revision r) { emblemwright::toSvg(b, r, sink); },
      [&](const Badge& b, Revision r) { emblemwright::write(b, target, r); },
      [](const Badge& b, Revision r) { (void)emblemwright::suggestWidth(b, r); },
  };
  const auto overflowing = [](std::int64_t fontSize, std::int64_t width) {
    const Badge badge = newBadge("a", "b", "flat", "#000", "#fff", "#fff", "#000", width, 20);
    emblemwright::setFontSize(badge, fontSize);
    return badge;
  };
  struct Case {
    int line;
    Badge badge;
    Revision revision;
  };
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The badges are built here, outside expectFailure, so newBadge and setFontSize have to accept
  // these numbers; the overflow is raised only by the arithmetic of an entry. kMax / 4 fits its
  // type easily and overflows only once the fitted layout calculates with it.
  const Case kCases[] = {
      {__LINE__, overflowing(kMin, 100), Revision::v1},
      {__LINE__, overflowing(12, kMin), Revision::v2},
      {__LINE__, overflowing(kMin + 3, 100), Revision::v3},
      {__LINE__, overflowing(kMax / 4, 100), Revision::fitted},
  };
  for (const Case& c : kCases) {
    // Four badges through five entries make 20 calls, so the trace names the row and the entry.
    for (std::size_t entry = 0; entry < std::size(kEntries); ++entry) {
      SCOPED_TRACE(testing::Message() << "line " << c.line << ", entry " << entry);
      testsupport::expectFailure([&] { kEntries[entry](c.badge, c.revision); }, "OverflowError",
                                 "over- or underflow", "sysFatal");
    }
  }
  EXPECT_FALSE(testsupport::exists(target));
  EXPECT_EQ(sink.pieces, 0u);
  EXPECT_EQ(into, "kept");

  // Control bytes and invalid UTF-8 are drawn as U+FFFD in the fitted
  // layout; the width suggested is the width drawn.
  for (const std::string& label : {std::string("l\x01\x02\x03\x04"), std::string("\xFF\xFE\xFF"),
                                   std::string("ok\xE2\x82")}) {
    // PrintToString escapes the raw bytes, which would otherwise go unreadable into the test's
    // output.
    SCOPED_TRACE(testing::PrintToString(label));
    const Badge badge = emblemwright::makeBadge({.label = label, .value = "passing"});
    const std::string document = toSvg(badge, Revision::fitted);
    const std::string width =
        " width=\"" + std::to_string(emblemwright::suggestWidth(badge, Revision::fitted)) + "\"";
    // Compares the first width attribute in the document. The leading space keeps names such as
    // stroke-width from matching, and the closing quote keeps a suggested 12 from passing for a
    // drawn 120.
    EXPECT_EQ(document.substr(document.find(" width=\""), width.size()), width);
  }
}

// The buffer form replaces what the string held, and keeps its capacity,
// whatever the string held before: a longer document, a shorter one, one
// with an icon, escapes, or nothing.
TEST(Render, BufferFormReplacesTheStringAndKeepsItsCapacity) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("icon.png"), std::string(3000, 'i'));
  Badge withIcon = newBadge("icon", "v", "flat square", "#000", "#fff", "#fff", "#000", 70, 20);
  emblemwright::setIcon(withIcon, dir.file("icon.png"), "#abc");
  // The fitted layout takes a logo only when it is an image.
  Badge withLogo = newBadge("icon", "v", "flat square", "#000", "#fff", "#fff", "#000", 70, 20);
  emblemwright::setIcon(withLogo, std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png", "#abc");
  Badge escaped = newBadge("R&D's <1>", "\"q\"", "plastic", "a\"b", "<c>", "it's", "&amp;", 90, 20);
  Badge longTexts = newBadge(std::string(300, 'l'), std::string(500, 'v'), "flat", "#555", "#4c1",
                             "#fff", "#fff", 900, 20);
  emblemwright::setFont(longTexts, std::string(70, 'f'));
  struct Case {
    int line;
    Badge badge;
    Revision revision;
  };
  // The order matters, as one string is carried from row to row. The first and last rows are the
  // same small document, the last one written over a larger one, so any leftover tail would show
  // there.
  const Case kCases[] = {
      {__LINE__, cliDefaultBadge(), Revision::v2}, {__LINE__, longTexts, Revision::v3},
      {__LINE__, shadowBadge(), Revision::v3},     {__LINE__, withIcon, Revision::v1},
      {__LINE__, escaped, Revision::v3},           {__LINE__, cliDefaultBadge(), Revision::fitted},
      {__LINE__, withLogo, Revision::fitted},      {__LINE__, cliDefaultBadge(), Revision::v2},
  };
  std::string into;
  std::size_t capacity = into.capacity();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    toSvg(c.badge, c.revision, into);
    EXPECT_EQ(into, toSvg(c.badge, c.revision));
    // Each row's capacity becomes the lower bound for the next, so a string that was swapped for a
    // fresh, smaller one would fail after a long document.
    EXPECT_GE(into.capacity(), capacity);
    capacity = into.capacity();
  }
  // A failure leaves the string as it was.
  const std::string before = into;
  // Points the badge at a file that does not exist, so the render fails while the string still
  // holds the last row's document.
  emblemwright::setIcon(withIcon, dir.file("missing.png"));
  EXPECT_THROW(toSvg(withIcon, Revision::v2, into), failure::IOError);
  EXPECT_EQ(into, before);
}

}  // namespace
