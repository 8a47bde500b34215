// The fitted layout: its geometry per style as tables of numbers, the texts
// made well-formed, suggestWidth, links, ids, colours, titles and logos, a
// few documents byte for byte, and the one-pass writer against the tree
// over random badges.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <tuple>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/metrics/measure.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "expect_failure.hpp"
#include "files.hpp"
#include "fitted_badge.hpp"
#include "fitted_document.hpp"
#include "fitted_geometry.hpp"
#include "fitted_ids.hpp"
#include "fitted_metrics.hpp"
#include "fitted_reference.hpp"
#include "image.hpp"
#include "geometry.hpp"
#include "golden.hpp"
#include "render_reference.hpp"
#include "well_formed.hpp"
#include "xml_reader.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::BadgeOptions;
using emblemwright::makeBadge;
using emblemwright::Revision;
using emblemwright::internal::FittedBadge;
using emblemwright::internal::FittedGeometry;
using emblemwright::internal::FittedPart;

FittedGeometry geometryOf(const BadgeOptions& options) {
  const Badge badge = makeBadge(options);
  return emblemwright::internal::readFitted(
      *badge, [](const FittedBadge& fitted) { return emblemwright::internal::fittedGeometry(fitted); });
}

std::string svg(const BadgeOptions& options) {
  return emblemwright::toSvg(makeBadge(options), Revision::fitted);
}

// One part as a row of a table: whether it is drawn, where its box starts,
// how wide it is, and where its text is anchored (in thousandths).
struct Part {
  bool drawn;
  std::int64_t x = 0, width = 0, textX = 0;
};
constexpr Part kNone{false};

void expectPart(const FittedPart& actual, const Part& want, const char* which) {
  SCOPED_TRACE(which);
  EXPECT_EQ(actual.drawn, want.drawn);
  if (!want.drawn) return;
  EXPECT_EQ(actual.x, want.x);
  EXPECT_EQ(actual.width, want.width);
  EXPECT_EQ(actual.textX, want.textX);
}

TEST(FittedGeometry, PartsFitTheirTextsInEveryStyle) {
  struct Sizes {
    std::int64_t width, height, fontSize, letterSpacing, textY;
  };
  struct Case {
    int line;
    BadgeOptions options;
    Sizes sizes;
    Part label, value;
  };
  const Case kCases[] = {
      // build is 27.05 wide at 11, passing 42.2: parts 5+28+5 and 5+43+5,
      // each text anchored at the middle of its part.
      {__LINE__,
       {.label = "build", .value = "passing", .style = "flat"},
       {91, 20, 11, 0, 14500},
       {true, 0, 38, 19000},
       {true, 38, 53, 64500}},
      {__LINE__,
       {.label = "build", .value = "passing", .style = "flat-square"},
       {91, 20, 11, 0, 14500},
       {true, 0, 38, 19000},
       {true, 38, 53, 64500}},
      {__LINE__,
       {.label = "build", .value = "passing", .style = "plastic"},
       {91, 20, 11, 0, 14500},
       {true, 0, 38, 19000},
       {true, 38, 53, 64500}},
      // Capitals at 10, 1.25 apart, 12 of padding, 28 high: BUILD is 30.4
      // wide and 4 spacings, 36 in all; the anchor moves right by half a
      // spacing, which browsers draw after the last letter too.
      {__LINE__,
       {.label = "build", .value = "passing", .style = "for-the-badge"},
       {140, 28, 10, 1250, 18000},
       {true, 0, 60, 30625},
       {true, 60, 80, 100625}},
      // The label box and the bubble 6 apart, both drawn half a unit in with
      // a stroke: the badge is one unit wider than its parts.
      {__LINE__,
       {.label = "build", .value = "passing", .style = "social"},
       {91, 20, 9, 0, 13500},
       {true, 0, 36, 18500},
       {true, 42, 48, 66500}},
      // A chosen width larger than the texts need widens the value part,
      // and the value stays centred in it; a smaller one is not taken.
      {__LINE__,
       {.label = "build", .value = "passing", .width = 151},
       {151, 20, 11, 0, 14500},
       {true, 0, 38, 19000},
       {true, 38, 113, 94500}},
      {__LINE__,
       {.label = "build", .value = "passing", .width = 20},
       {91, 20, 11, 0, 14500},
       {true, 0, 38, 19000},
       {true, 38, 53, 64500}},
      {__LINE__,
       {.label = "build", .value = "passing", .style = "social", .width = 150},
       {150, 20, 9, 0, 13500},
       {true, 0, 36, 18500},
       {true, 42, 107, 96000}},
      // A chosen font size scales the padding and the style's text size;
      // the height is the record's (for-the-badge: 1.4 times it).
      {__LINE__,
       {.label = "build", .value = "passing", .font_size = 16, .height = 30},
       {130, 30, 16, 0, 22000},
       {true, 0, 54, 27000},
       {true, 54, 76, 92000}},
      {__LINE__,
       {.label = "build", .value = "passing", .style = "for-the-badge", .font_size = 16, .height = 30},
       {206, 42, 15, 1875, 27500},
       {true, 0, 88, 44937},
       {true, 88, 118, 147937}},
      // The revisions' style words pick the fitted style they name.
      {__LINE__,
       {.label = "build", .value = "passing", .style = "flat square"},
       {91, 20, 11, 0, 14500},
       {true, 0, 38, 19000},
       {true, 38, 53, 64500}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const FittedGeometry g = geometryOf(c.options);
    EXPECT_EQ(g.width, c.sizes.width);
    EXPECT_EQ(g.height, c.sizes.height);
    EXPECT_EQ(g.fontSize, c.sizes.fontSize);
    EXPECT_EQ(g.letterSpacing, c.sizes.letterSpacing);
    EXPECT_EQ(g.textY, c.sizes.textY);
    expectPart(g.label, c.label, "label");
    expectPart(g.value, c.value, "value");
  }
}

// An empty label draws the value alone and an empty value the label alone,
// with no stub standing in for the missing part; with both empty, an empty
// value part of its padding.
TEST(FittedGeometry, OnePartBadges) {
  struct Case {
    int line;
    const char* style;
    const char *label, *value;
    std::int64_t width;
    Part labelPart, valuePart;
  };
  const Case kCases[] = {
      {__LINE__, "flat", "", "passing", 53, kNone, {true, 0, 53, 26500}},
      {__LINE__, "flat", "build", "", 38, {true, 0, 38, 19000}, kNone},
      {__LINE__, "flat", "", "", 10, kNone, {true, 0, 10, 5000}},
      {__LINE__, "flat", "  ", "\t", 10, kNone, {true, 0, 10, 5000}},
      {__LINE__, "plastic", "", "passing", 53, kNone, {true, 0, 53, 26500}},
      {__LINE__, "for-the-badge", "", "passing", 80, kNone, {true, 0, 80, 40625}},
      {__LINE__, "for-the-badge", "build", "", 60, {true, 0, 60, 30625}, kNone},
      {__LINE__, "social", "", "passing", 49, kNone, {true, 0, 48, 24500}},
      {__LINE__, "social", "build", "", 37, {true, 0, 36, 18500}, kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const FittedGeometry g = geometryOf({.label = c.label, .value = c.value, .style = c.style});
    EXPECT_EQ(g.width, c.width);
    expectPart(g.label, c.labelPart, "label");
    expectPart(g.value, c.valuePart, "value");
  }
}

// The logo is 14 high, vertically centred, after the style's margin and
// before its gap; image_width sets its width and the part grows. Without a
// label it leads the value part, except in the bubble shape, where it
// keeps a label box of its own.
TEST(FittedGeometry, LogoPlacement) {
  const std::string icon = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";  // 2 x 2: square
  struct Case {
    int line;
    BadgeOptions options;
    std::int64_t width, logoX, logoY, logoWidth, logoHeight;
    Part label, value;
  };
  const Case kCases[] = {
      // 5 + 14 + 3 + "ok" (14) + 5.
      {__LINE__,
       {.label = "ok", .value = "1", .style = "flat", .image_path = icon},
       58,
       5000,
       3000,
       14,
       14,
       {true, 0, 41, 29000},
       {true, 41, 17, 49500}},
      {__LINE__,
       {.label = "ok", .value = "1", .style = "flat", .image_path = icon, .image_width = 30},
       74,
       5000,
       3000,
       30,
       14,
       {true, 0, 57, 45000},
       {true, 57, 17, 65500}},
      {__LINE__,
       {.label = "", .value = "1", .style = "flat", .image_path = icon},
       34,
       5000,
       3000,
       14,
       14,
       kNone,
       {true, 0, 34, 25500}},
      // 9 + 14 + 6 + text + 12, the logo centred in 28.
      {__LINE__,
       {.label = "ok", .value = "1", .style = "for-the-badge", .image_path = icon},
       88,
       9000,
       7000,
       14,
       14,
       {true, 0, 57, 37625},
       {true, 57, 31, 73125}},
      {__LINE__,
       {.label = "", .value = "", .style = "social", .image_path = icon},
       25,
       5500,
       3000,
       14,
       14,
       {true, 0, 24, 19500},
       kNone},
      // Scaled with the height.
      {__LINE__,
       {.label = "ok", .value = "1", .style = "flat", .height = 40, .image_path = icon},
       72,
       5000,
       6000,
       28,
       28,
       {true, 0, 55, 43000},
       {true, 55, 17, 63500}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const FittedGeometry g = geometryOf(c.options);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.logoX, c.logoX);
    EXPECT_EQ(g.logoY, c.logoY);
    EXPECT_EQ(g.logoWidth, c.logoWidth);
    EXPECT_EQ(g.logoHeight, c.logoHeight);
    expectPart(g.label, c.label, "label");
    expectPart(g.value, c.value, "value");
  }
}

// A logo without a width takes its own proportions at its height, up to
// eight times as wide as high.
TEST(FittedGeometry, LogoKeepsItsProportions) {
  const auto pngOf = [](std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t v : {width, height}) {
      for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
    }
    png += std::string("\x08\x06\0\0\0", 5) + "CRC!";
    return png;
  };
  struct Case {
    int line;
    std::uint32_t width, height;
    std::int64_t drawn;
  };
  const Case kCases[] = {
      {__LINE__, 24, 24, 14}, {__LINE__, 48, 24, 28},   {__LINE__, 10, 20, 7},
      {__LINE__, 3, 2, 21},   {__LINE__, 1000, 1, 112},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(geometryOf({.label = "a", .image_data = pngOf(c.width, c.height)}).logoWidth, c.drawn);
  }
  // An SVG that states no size is drawn square.
  EXPECT_EQ(geometryOf({.label = "a", .image_data = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}).logoWidth,
            14);
}

// A renderer collapses white space and draws none at the ends, so the
// parts are sized for what is drawn.
TEST(FittedGeometry, WhiteSpaceIsMeasuredAsDrawn) {
  const FittedGeometry plain = geometryOf({.label = "a b", .value = "c d"});
  for (const auto& [label, value] : {std::pair{"  a b ", "c\t\td"}, {"a\n b", " c \r\n d  "}}) {
    SCOPED_TRACE(label);
    const FittedGeometry g = geometryOf({.label = label, .value = value});
    EXPECT_EQ(g.width, plain.width);
    EXPECT_EQ(g.value.x, plain.value.x);
    EXPECT_EQ(g.label.textX, plain.label.textX);
    EXPECT_EQ(g.value.textX, plain.value.textX);
  }
}

TEST(FittedGeometry, NewBadgeWidthIsTheLeastWidth) {
  const Badge badge = emblemwright::newBadge("build", "passing", "plastic", "#555", "#4c1", "#fff", "#fff",
                                             120, 20);
  const auto widthOf = [&] {
    return emblemwright::internal::readFitted(*badge, [](const FittedBadge& fitted) {
      return emblemwright::internal::fittedGeometry(fitted).width;
    });
  };
  EXPECT_EQ(widthOf(), 120);
  badge->width = 10;
  EXPECT_EQ(widthOf(), 91);
  // The revisions keep reading the record's own font size.
  EXPECT_EQ(emblemwright::internal::computeGeometry(*badge, Revision::v2).fontSize, 12);
}

// Small sizes take bare arithmetic and large ones checked steps: on either
// side of where one gives way to the other, a chosen width goes to the
// value, whose text stays in its middle, and a height gives the baseline.
TEST(FittedGeometry, ExactOnEitherSideOfTheQuickSteps) {
  constexpr std::int64_t kWidths[] = {(std::int64_t{1} << 40) - 1, std::int64_t{1} << 40,
                                      (std::int64_t{1} << 40) + 1,
                                      std::numeric_limits<std::int64_t>::max() / 4000};
  const FittedGeometry natural = geometryOf({.label = "build", .value = "passing"});
  for (const std::int64_t width : kWidths) {
    SCOPED_TRACE(width);
    const FittedGeometry g = geometryOf({.label = "build", .value = "passing", .width = width});
    EXPECT_EQ(g.width, width);
    expectPart(g.label, {true, 0, natural.label.width, natural.label.textX}, "label");
    expectPart(g.value,
               {true, natural.value.x, width - natural.value.x,
                natural.value.x * 1000 + (width - natural.value.x) * 500},
               "value");
  }
  constexpr std::int64_t kHeights[] = {(std::int64_t{1} << 32) - 1, std::int64_t{1} << 32,
                                       std::int64_t{1} << 50};
  for (const std::int64_t height : kHeights) {
    SCOPED_TRACE(height);
    const FittedGeometry g = geometryOf({.label = "build", .value = "passing", .height = height});
    EXPECT_EQ(g.height, height);
    EXPECT_EQ(g.textY, (11 + height) * 500 - 1000);
    expectPart(g.value, {true, natural.value.x, natural.value.width, natural.value.textX}, "value");
  }
}

TEST(FittedGeometry, OverflowIsReported) {
  struct Case {
    int line;
    BadgeOptions options;
  };
  const std::string icon = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const Case kCases[] = {
      {__LINE__, {.label = "a", .font_size = kMax}},
      {__LINE__, {.label = "a", .width = kMax}},
      {__LINE__, {.label = "a", .height = kMax}},
      {__LINE__, {.label = "a", .style = "social", .height = std::numeric_limits<std::int64_t>::min()}},
      {__LINE__, {.label = "a", .image_path = icon, .image_width = kMax}},
      {__LINE__, {.label = "a", .style = "for-the-badge", .font_size = kMax / 200}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    testsupport::expectFailure([&] { (void)svg(c.options); }, "OverflowError", "over- or underflow");
  }
}

TEST(WellFormed, ReplacesWhatXmlCannotHold) {
  struct Case {
    int line;
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case kCases[] = {
      {__LINE__, "plain", "plain"},
      {__LINE__, "tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {__LINE__, std::string("a\0b", 3), "a" + r + "b"},
      {__LINE__, "\x01\x1f\x7f", r + r + "\x7f"},
      {__LINE__, "caf\xC3\xA9 \xE2\x9D\xA4", "caf\xC3\xA9 \xE2\x9D\xA4"},
      {__LINE__, "\xFF\xFE", r + r},
      {__LINE__,
       "\xE2\x82"
       "A",
       r + "A"},                                      // a cut sequence is one U+FFFD
      {__LINE__, "\xED\xA0\x80", r + r + r},          // an encoded surrogate
      {__LINE__, "\xEF\xBF\xBE\xEF\xBF\xBF", r + r},  // U+FFFE, U+FFFF
      {__LINE__, "\xF4\x8F\xBF\xBD", "\xF4\x8F\xBF\xBD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(emblemwright::internal::wellFormedText(c.in), c.out);
    EXPECT_EQ(emblemwright::internal::isWellFormedText(c.in), c.in == c.out);
  }
}

// The check reads eight bytes at a time: a byte to replace, or one that
// needs decoding, is found at every offset of the words and the tail.
TEST(WellFormed, FindsEveryByteAtEveryOffset) {
  for (std::size_t length = 1; length <= 19; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
      std::string text(length, '~');
      for (char byte : {'\x00', '\x01', '\x1f', '\x80', '\xff'}) {
        text[at] = byte;
        EXPECT_FALSE(emblemwright::internal::isWellFormedText(text));
      }
      for (char byte : {'\t', '\n', '\r', ' ', '\x7f'}) {
        text[at] = byte;
        EXPECT_TRUE(emblemwright::internal::isWellFormedText(text));
      }
    }
  }
}

TEST(WellFormed, EveryDocumentTextInFittedOnly) {
  BadgeOptions options{.label = "l\x01",
                       .value = "v\xFF",
                       .label_color = "#1\x02",
                       .value_color = "#2\x03",
                       .label_text_color = "#3\x04",
                       .value_text_color = "#5\x05",
                       .font = "F\x06",
                       .image_path = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png",
                       .image_color = "#7\x07",
                       .title = "t\x08"};
  const Badge badge = makeBadge(options);
  const std::string fitted = emblemwright::toSvg(badge, Revision::fitted);
  for (char control = 1; control <= 8; ++control) EXPECT_EQ(fitted.find(control), std::string::npos);
  EXPECT_EQ(fitted.find('\xFF'), std::string::npos);
  EXPECT_NE(fitted.find(">l\xEF\xBF\xBD<"), std::string::npos);
  EXPECT_NE(fitted.find("<title>t\xEF\xBF\xBD</title>"), std::string::npos);
  EXPECT_NE(fitted.find("fill=\"#2\xEF\xBF\xBD\""), std::string::npos);
  // The record itself is left as it was, and the revisions pass bytes through.
  EXPECT_EQ(badge->label, "l\x01");
  for (Revision revision : {Revision::v1, Revision::v2, Revision::v3}) {
    EXPECT_NE(emblemwright::toSvg(badge, revision).find("l\x01<"), std::string::npos);
  }
}

TEST(SuggestWidth, FittedIsItsNaturalWidth) {
  for (const char* style : {"flat", "for-the-badge", "social"}) {
    SCOPED_TRACE(style);
    const Badge badge = makeBadge({.label = "build", .value = "passing", .style = style, .width = 300});
    EXPECT_EQ(emblemwright::suggestWidth(badge, Revision::fitted),
              geometryOf({.label = "build", .value = "passing", .style = style}).width);
  }
}

TEST(SuggestWidth, TheValueEndsInsideTheRevisions) {
  struct Case {
    int line;
    std::string label, value;
  };
  const Case kCases[] = {
      {__LINE__, "build", "passing"},
      {__LINE__, "downloads", "1.2k/month"},  // cut at 120 wide
      {__LINE__, "", "a value with no label at all"},
      {__LINE__, "coverage", "93%     "},  // padded to the label's length
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    for (Revision revision : {Revision::v1, Revision::v2, Revision::v3}) {
      const Badge badge = emblemwright::newBadge(c.label, c.value, "plastic", "#555", "#4c1", "#fff", "#fff",
                                                 0, 20);
      badge->width = emblemwright::suggestWidth(badge, revision);
      const emblemwright::internal::Geometry g = emblemwright::internal::computeGeometry(*badge, revision);
      // Measured at the revision's font size, with the padding to spare.
      EXPECT_EQ(g.valueTextX + metrics::measureText(c.value, 12) + 5, g.width);
    }
  }
}

TEST(SuggestWidth, PaddingTheValuePutsItPastTheLabel) {
  using emblemwright::internal::computeGeometry;
  const Badge padded = emblemwright::newBadge("coverage", "93%     ", "plastic", "#555", "#4c1", "#fff",
                                              "#fff", 0, 20);
  const emblemwright::internal::Geometry g = computeGeometry(*padded, Revision::v2);
  EXPECT_GT(g.valueBoxX, g.labelTextX + metrics::measureText("coverage", 12));
  const Badge bare = emblemwright::newBadge("coverage", "93%", "plastic", "#555", "#4c1", "#fff", "#fff", 0,
                                            20);
  EXPECT_LT(computeGeometry(*bare, Revision::v2).valueBoxX,
            g.labelTextX + metrics::measureText("coverage", 12));
}

TEST(FittedLinks, OnlyHttpHttpsAndRelativeUrls) {
  struct Case {
    int line;
    std::string url;
    bool accepted;
  };
  const Case kCases[] = {
      {__LINE__, "", true},
      {__LINE__, "https://example.org/ci?branch=main&x=1", true},
      {__LINE__, "HTTP://example.org", true},
      {__LINE__, "HttpS://example.org", true},
      {__LINE__, "docs/build.html#status", true},
      {__LINE__, "/badges", true},
      {__LINE__, "//example.org/x", true},
      {__LINE__, "?page=2", true},
      {__LINE__, "#top", true},
      {__LINE__, "a/b:c", true},  // the ':' after a '/' is no scheme's
      {__LINE__, "https://例え.jp/ü", true},
      {__LINE__, "javascript:alert(1)", false},
      {__LINE__, "JavaScript:alert(1)", false},
      {__LINE__, "java\tscript:alert(1)", false},
      {__LINE__, "java\nscript:alert(1)", false},
      {__LINE__, " https://example.org", false},
      {__LINE__, "https://example.org/a b", false},
      {__LINE__, "data:text/html,<script>", false},
      {__LINE__, "vbscript:x", false},
      {__LINE__, "file:///etc/passwd", false},
      {__LINE__, "ftp://example.org", false},
      {__LINE__, "httpx://example.org", false},
      {__LINE__, "http", true},  // a relative path named http
      {__LINE__, ":x", false},
      {__LINE__, "https://example.org/\x7f", false},
      {__LINE__, "https://example.org/\xff", false},
      {__LINE__, std::string("https://example.org/\0", 21), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(emblemwright::isAcceptedLink(c.url), c.accepted);
    const auto render = [&] { return svg({.label = "a", .value = "b", .links = {c.url}}); };
    if (c.accepted) {
      EXPECT_NO_THROW((void)render());
    } else {
      testsupport::expectFailure(render, "ValueError",
                                 "link `" + c.url + "` is not an http, https or relative URL", "toSvg");
    }
  }
  testsupport::expectFailure(
      [] {
        (void)svg({.label = "a", .value = "b", .links = {"a", "b", "c"}});
      },
      "ValueError", "a badge takes at most two links, not 3", "toSvg");
}

// One link covers the badge; two cover the label and the value; an empty
// one, or one for a part not drawn, covers nothing. Each is escaped.
TEST(FittedLinks, CoverTheirParts) {
  struct Case {
    int line;
    BadgeOptions options;
    std::vector<std::string> anchors;
  };
  const std::string whole = "<rect width=\"91\" height=\"20\" fill-opacity=\"0\"/>";
  const Case kCases[] = {
      {__LINE__,
       {.label = "build", .value = "passing", .links = {"https://ci.example/?a=1&b=2"}},
       {"<a xlink:href=\"https://ci.example/?a=1&amp;b=2\">" + whole + "</a>"}},
      {__LINE__,
       {.label = "build", .value = "passing", .links = {"/l", "/v"}},
       {"<a xlink:href=\"/l\"><rect x=\"0\" width=\"38\" height=\"20\" fill-opacity=\"0\"/></a>",
        "<a xlink:href=\"/v\"><rect x=\"38\" width=\"53\" height=\"20\" fill-opacity=\"0\"/></a>"}},
      {__LINE__,
       {.label = "build", .value = "passing", .links = {"", "/v"}},
       {"<a xlink:href=\"/v\"><rect x=\"38\" width=\"53\" height=\"20\" fill-opacity=\"0\"/></a>"}},
      {__LINE__,
       {.label = "", .value = "passing", .links = {"/l", "/v"}},
       {"<a xlink:href=\"/v\"><rect x=\"0\" width=\"53\" height=\"20\" fill-opacity=\"0\"/></a>"}},
      // The bubble's areas take its stroke in.
      {__LINE__,
       {.label = "build", .value = "passing", .style = "social", .links = {"/l", "/v"}},
       {"<a xlink:href=\"/l\"><rect x=\"0\" width=\"37\" height=\"20\" fill-opacity=\"0\"/></a>",
        "<a xlink:href=\"/v\"><rect x=\"42\" width=\"49\" height=\"20\" fill-opacity=\"0\"/></a>"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string document = svg(c.options);
    std::string links;
    for (const std::string& a : c.anchors) links += a;
    EXPECT_NE(document.find(links + "</svg>"), std::string::npos) << document;
    EXPECT_EQ(document.find("<a "), document.find(c.anchors.front()));
    EXPECT_NE(document.find("xmlns:xlink="), std::string::npos);
  }
  EXPECT_EQ(svg({.label = "a", .value = "b", .links = {"", ""}}).find("<a "), std::string::npos);
}

std::string idsOf(const std::string& document) {
  const std::size_t at = document.find(" id=\"");
  return at == std::string::npos ? "" : document.substr(at + 6, document.find('"', at + 5) - at - 6);
}

TEST(FittedIds, EachBadgeItsOwnAndTheSameEveryTime) {
  const BadgeOptions kBadges[] = {
      {.label = "build", .value = "passing", .style = "flat"},
      {.label = "build", .value = "passing", .style = "plastic"},
      {.label = "build", .value = "failing", .style = "flat"},
      {.label = "build", .value = "passing", .style = "flat", .value_color = "#4c1"},
      {.label = "build", .value = "passing", .style = "flat", .width = 120},
      {.label = "build", .value = "passing", .style = "flat", .title = "ci"},
      {.label = "build", .value = "passing", .style = "flat", .links = {"/x"}},
      {.label = "buil", .value = "dpassing", .style = "flat"},
      {.label = "build", .value = "passing", .style = "social"},
      {.label = "", .value = "", .style = "flat"},
  };
  std::vector<std::string> seen;
  for (const BadgeOptions& options : kBadges) {
    const std::string document = svg(options);
    const std::string suffix = idsOf(document);
    ASSERT_EQ(suffix.size(), 8u) << document;
    EXPECT_EQ(svg(options), document);  // deterministic
    for (const std::string& other : seen) EXPECT_NE(suffix, other);
    seen.push_back(suffix);
    // Every id and every reference carries the same suffix.
    std::size_t uses = 0;
    for (std::size_t at = 0; (at = document.find(suffix, at)) != std::string::npos; at += suffix.size())
      ++uses;
    EXPECT_GE(uses, 2u) << document;
  }
  // A square style without shadows has no ids to make.
  EXPECT_EQ(idsOf(svg({.label = "a", .style = "for-the-badge"})), "");
}

// The hash reads words at run time and bytes at compile time: both give
// the same value and the same look at the bytes, for every length across
// the word edges and every position of an odd byte (a space, a control
// byte, a byte of UTF-8, each byte to escape and its neighbours).
TEST(FittedIds, HashReadsWordsAsItReadsBytes) {
  const auto atRunTime = [](std::string_view text) {
    emblemwright::internal::IdHash hash;
    const emblemwright::internal::TextBytes bytes = hash.add(text);
    return std::tuple{hash.value(), bytes.printable, bytes.bare, bytes.plain};
  };
  const auto bytewise = [](std::string_view text) {
    emblemwright::internal::IdHash hash;
    const emblemwright::internal::TextBytes bytes = hash.addBytes(text);
    return std::tuple{hash.value(), bytes.printable, bytes.bare, bytes.plain};
  };
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const char odd :
           {' ', '\x01', '\x80', 'z', '<', '>', '&', '"', '\'', '=', '?', '$', '%', '\xbc', '\xa6'}) {
        std::string text(length, 'a');
        if (at < length) text[at] = odd;
        SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ", byte " << int(odd));
        EXPECT_EQ(atRunTime(text), bytewise(text));
      }
    }
  }
}

TEST(FittedText, AsciiCapitalsEightAtATime) {
  std::vector<std::string> texts = {
      "",         "a",          "build",           "passing", "abcdefghijklmnopqrstuvwxyz",
      "`az{@AZ[", "1.2k/month", "MIXED case Text!"};
  // Every length across the word edges the text is cased in, each byte
  // next to the letters' edges somewhere.
  constexpr std::string_view kBytes = "az`{@AZ[m ~";
  for (std::size_t length = 0; length <= 25; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += kBytes[(i * 5 + length) % kBytes.size()];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string expected(text);
    for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string upper(text);
    emblemwright::internal::asciiUpperCase(upper);
    EXPECT_EQ(upper, expected);
  }
}

TEST(FittedIds, TheCallersSuffix) {
  const std::string document = svg(
      {.label = "a", .value = "b", .style = "plastic", .label_shadow = true, .id_suffix = "x-1_a.B"});
  EXPECT_NE(document.find("<linearGradient id=\"sx-1_a.B\""), std::string::npos);
  EXPECT_NE(document.find("<clipPath id=\"rx-1_a.B\""), std::string::npos);
  EXPECT_NE(document.find("<filter id=\"dx-1_a.B\""), std::string::npos);
  EXPECT_NE(document.find("filter=\"url(#dx-1_a.B)\""), std::string::npos);
  for (const std::string& refused : {std::string("a b"), std::string("a\"b"), std::string("é"),
                                     std::string(65, 'a'), std::string("a/b")}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(emblemwright::isAcceptedIdSuffix(refused));
    testsupport::expectFailure(
        [&] { (void)svg({.label = "a", .id_suffix = refused}); }, "ValueError",
        "id suffix `" + refused + "` is not up to 64 ASCII letters, digits, '-', '_' and '.'", "toSvg");
  }
  EXPECT_TRUE(emblemwright::isAcceptedIdSuffix(std::string(64, 'z')));
  EXPECT_TRUE(emblemwright::isAcceptedIdSuffix(""));
}

// The accessible name: a <title> first, as LABEL: VALUE or the one text,
// or the record's own; aria adds role and aria-label.
TEST(FittedTitle, NamesTheBadge) {
  struct Case {
    int line;
    BadgeOptions options;
    std::string title;
  };
  const Case kCases[] = {
      {__LINE__, {.label = "build", .value = "passing"}, "build: passing"},
      {__LINE__, {.label = "", .value = "passing"}, "passing"},
      {__LINE__, {.label = "build", .value = " "}, "build"},
      {__LINE__, {.label = " code \t style", .value = "black\n"}, "code style: black"},
      {__LINE__, {.label = "build", .value = "passing", .style = "for-the-badge"}, "build: passing"},
      {__LINE__, {.label = "R&D", .value = "<ok>"}, "R&amp;D: &lt;ok&gt;"},
      {__LINE__, {.label = "build", .value = "passing", .title = "CI on main"}, "CI on main"},
      {__LINE__, {.label = "build", .value = "passing", .title = ""}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string document = svg(c.options);
    EXPECT_NE(document.find("\"><title>" + c.title + "</title>"), std::string::npos) << document;
    EXPECT_EQ(document.find("role="), std::string::npos);
    BadgeOptions aria = c.options;
    aria.aria = true;
    EXPECT_NE(svg(aria).find("\" role=\"img\" aria-label=\"" + c.title + "\"><title>"), std::string::npos);
  }
}

TEST(FittedColours, EmptyTextColoursReadOnTheirPart) {
  const std::string document = svg({.label = "a",
                                    .value = "b",
                                    .label_color = "white",
                                    .value_color = "#e05d44",
                                    .label_text_color = "",
                                    .value_text_color = ""});
  EXPECT_NE(document.find("fill=\"#333\">a</text>"), std::string::npos) << document;
  EXPECT_NE(document.find("fill=\"#fff\">b</text>"), std::string::npos) << document;
  // Given colours are drawn as given.
  EXPECT_NE(svg({.label = "a", .label_text_color = "white"}).find("fill=\"white\">a</text>"),
            std::string::npos);
  // The bubble shape draws its own colours.
  const std::string social = svg({.label = "a", .value = "b", .style = "social", .value_color = "#e05d44"});
  EXPECT_EQ(social.find("#e05d44"), std::string::npos);
  EXPECT_NE(social.find("fill=\"#333\" font-weight=\"bold\">b</text>"), std::string::npos) << social;
}

// A GIF's header with its screen size and no colour table: what
// describeImage reads of it (a size of 0 is refused).
std::string gifOf(int width, int height) {
  return "GIF87a" + std::string{static_cast<char>(width), 0, static_cast<char>(height), 0, 0, 0, 0};
}

TEST(FittedLogo, EmbeddedWithTheMediaTypeOfItsContent) {
  const auto image = [](const char* name) {
    return testsupport::readFile(std::string(EMBLEMWRIGHT_FIXTURES) + "/images/" + name);
  };
  const std::string png = image("logo_6x4.png");
  struct Case {
    int line;
    std::string bytes;
    const char* mediaType;
  };
  const Case kCases[] = {
      {__LINE__, png, "image/png"},
      {__LINE__,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M0 0h24v24H0z\"/></svg>",
       "image/svg+xml"},
      {__LINE__, image("logo_6x4.gif"), "image/gif"},
      {__LINE__, image("logo_6x4.jpg"), "image/jpeg"},
      {__LINE__, image("logo_6x4_lossless.webp"), "image/webp"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string document = svg({.label = "a", .value = "b", .image_data = c.bytes});
    EXPECT_NE(document.find(std::string("xlink:href=\"data:") + c.mediaType + ";base64,"), std::string::npos)
        << document;
  }
  testsupport::expectFailure([] { (void)svg({.label = "a", .image_data = "just text"}); }, "ValueError",
                             "the logo's bytes are not an image (found text)", "toSvg");
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("notes.txt"), "not an image");
  testsupport::expectFailure([&] { (void)svg({.label = "a", .image_path = dir.file("notes.txt")}); },
                             "ValueError",
                             "logo `" + dir.file("notes.txt") + "` is not an image (found text)", "toSvg");
  // A single-colour SVG logo is drawn in image_color; a raster one as it is.
  const std::string mark =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M0 0h24v24H0z\"/></svg>";
  EXPECT_NE(svg({.label = "a", .image_color = "#ff00ff", .image_data = mark})
                .find(svgtext::encode(emblemwright::internal::recolouredSvg(mark, "#ff00ff"), 76, "")),
            std::string::npos);
  EXPECT_NE(
      svg({.label = "a", .image_color = "#ff00ff", .image_data = png}).find(svgtext::encode(png, 76, "")),
      std::string::npos);
  // A file wins over bytes in memory, as image_data's field says.
  testsupport::writeFile(dir.file("logo.gif"), image("logo_6x4.gif"));
  EXPECT_NE(svg({.label = "a", .image_path = dir.file("logo.gif"), .image_data = png}).find("data:image/gif"),
            std::string::npos);
}

// The sink form and the store's streamed document give the string's bytes.
TEST(FittedDocument, StreamedAsTheString) {
  class StringSink final : public emblemwright::DocumentSink {
   public:
    void write(std::string_view bytes) override { text += bytes; }
    std::string text;
  };
  testsupport::TempDir dir;
  for (const char* style : {"flat", "social"}) {
    const Badge badge = makeBadge({.label = "logo",
                                   .value = "ok",
                                   .style = style,
                                   .image_path = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png"});
    StringSink sink;
    emblemwright::toSvg(badge, Revision::fitted, sink);
    const std::string document = emblemwright::toSvg(badge, Revision::fitted);
    EXPECT_EQ(sink.text, document);
    emblemwright::write(badge, dir.file("out.svg"), Revision::fitted);
    EXPECT_EQ(testsupport::readFile(dir.file("out.svg")), document);
  }
}

// The documents most badges have (both texts, no logo, link, shadow or
// aria) are written from shapes recorded at compile time: across every
// style, texts walked over the edges of the cells their holes are copied
// from (16 and 32 bytes, at every length, plain or needing escapes), text
// colours given alike, apart, escaped or chosen, and the sizes that move
// every number, they give the tree's bytes.
TEST(FittedDocument, CommonDocumentsEqualTheTree) {
  struct Colours {
    std::string label, value, labelText, valueText;
  };
  const Colours kColours[] = {
      {"#555", "#4c1", "#fff", "#fff"},
      {"#555", "#4c1", "#fff", "#333"},
      {"#555", "#dfb317", "", ""},
      {"", "", "", ""},
      {"\"&<", "rgb(1, 2, 3)", "'", "'"},
      {"#0123456789abcdef0123", "#4c1", "#0123456789abcdef0123", "#0123456789abcdef0123"},
  };
  struct Sizes {
    std::optional<std::int64_t> fontSize, width;
    std::int64_t height;
    const char* font = nullptr;  // the default
  };
  const Sizes kSizes[] = {{{}, {}, 20},
                          {11, {}, 20},
                          {14, {}, 20},
                          {{}, 300, 30},
                          {{}, {}, 21},
                          {9, 12, 1},
                          {100, {}, 2000},
                          {{}, {}, 20, "Verdana"},
                          {{}, {}, 20, "a\"b<c>&'d"}};
  std::vector<std::string> texts;
  for (std::size_t length = 1; length <= 34; ++length) {
    texts.push_back(std::string(length, 'b'));
    std::string escaped(length, 'x');
    escaped[length / 2] = '&';
    texts.push_back(escaped);
  }
  // U+FFFC has no advance: a part with no ink is not drawn.
  for (const char* text : {"v1.2.3", "é", "中文 badge", "a b", "'quoted'", "<>", "x\ty", "\uFFFC"})
    texts.emplace_back(text);
  for (const char* style : {"flat", "flat-square", "plastic", "for-the-badge", "social"}) {
    for (const Colours& colours : kColours) {
      for (const Sizes& sizes : kSizes) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
          BadgeOptions o{.label = texts[i],
                         .value = texts[(i * 7 + 3) % texts.size()],
                         .style = style,
                         .label_color = colours.label,
                         .value_color = colours.value,
                         .label_text_color = colours.labelText,
                         .value_text_color = colours.valueText,
                         .height = sizes.height};
          if (sizes.fontSize) o.font_size = *sizes.fontSize;
          if (sizes.width) o.width = *sizes.width;
          if (sizes.font) o.font = sizes.font;
          const Badge badge = makeBadge(o);
          const std::string expected = emblemwright::internal::fittedDocumentThroughTree(*badge);
          ASSERT_EQ(emblemwright::toSvg(badge, Revision::fitted), expected)
              << style << ", label `" << o.label << "`, value `" << o.value << "`, colours `" << colours.label
              << "` `" << colours.labelText << "` `" << colours.valueText << "`, height " << sizes.height
              << ", font " << o.font;
        }
      }
    }
  }
}

// The caller's string is replaced, its capacity kept, and left as it was
// when the badge cannot be drawn.
TEST(FittedDocument, WritesIntoTheCallersString) {
  const Badge badge = makeBadge({.label = "build", .value = "passing"});
  std::string out = "old contents";
  out.reserve(8192);
  const char* const data = out.data();
  emblemwright::internal::writeFittedDocument(*badge, out);
  EXPECT_EQ(out, emblemwright::toSvg(badge, Revision::fitted));
  EXPECT_EQ(out.data(), data);
  std::string kept = "kept";
  badge->links = {"javascript:x"};
  EXPECT_THROW(emblemwright::internal::writeFittedDocument(*badge, kept), failure::ValueError);
  EXPECT_EQ(kept, "kept");
}

TEST(FittedDocument, Goldens) {
  const std::string png = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";
  const BadgeOptions kColours{
      .label_color = "#555", .value_color = "#4c1", .label_text_color = "#fff", .value_text_color = "#fff"};
  const auto with = [&](BadgeOptions options) {
    options.label_color = kColours.label_color;
    options.value_color = kColours.value_color;
    options.label_text_color = kColours.label_text_color;
    options.value_text_color = kColours.value_text_color;
    return options;
  };
  struct Case {
    const char* golden;
    BadgeOptions options;
  };
  const Case kCases[] = {
      {"fitted_flat.svg", with({.label = "build", .value = "passing", .style = "flat"})},
      {"fitted_flat_square_icon.svg",
       with({.label = "docs", .value = "latest", .style = "flat-square", .image_path = png})},
      {"fitted_plastic_shadow_aria.svg", with({.label = "version",
                                               .value = "v1.2.3",
                                               .style = "plastic",
                                               .label_shadow = true,
                                               .dx = 1,
                                               .dy = 1,
                                               .aria = true})},
      {"fitted_for_the_badge_links.svg", with({.label = "license",
                                               .value = "MIT",
                                               .style = "for-the-badge",
                                               .links = {"/license", "https://x.org/?a&b"}})},
      {"fitted_social_logo.svg",
       {.label = "stars",
        .value = "1.2k",
        .style = "social",
        .image_path = png,
        // The path is where the checkout is, and a hash of it would be too.
        .id_suffix = "stars",
        .links = {"https://x.org/stars"}}},
      {"fitted_value_only_readable.svg",
       {.label = "", .value = "passing", .style = "flat", .value_color = "#dfb317", .value_text_color = ""}},
      {"fitted_replaced_bytes.svg",
       {.label = "R&D \x01", .value = "\xC3(<ok>)", .width = 120, .id_suffix = "x"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    EXPECT_TRUE(testsupport::matchesGolden(c.golden, svg(c.options)));
  }
}

// What a document can hold at most is what the writer sizes its string
// for: badges with every part, the longest numbers and escapes in every
// text stay within it.
TEST(FittedDocument, StaysWithinItsRoom) {
  const std::string png = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";
  constexpr std::int64_t kBig = -(std::numeric_limits<std::int64_t>::max() / 1000 / 1000);
  for (const char* style : {"flat", "flat-square", "plastic", "for-the-badge", "social"}) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(testing::Message() << style << (big ? ", big numbers" : ""));
      BadgeOptions o{.label = "\"&'<>",
                     .value = "'''",
                     .style = style,
                     .label_color = "\"",
                     .value_color = "&",
                     .label_text_color = "",
                     .value_text_color = "<",
                     .font = "'\"",
                     .image_path = png,
                     .label_shadow = true,
                     .value_shadow = true,
                     .dx = std::numeric_limits<std::int64_t>::min(),
                     .dy = std::numeric_limits<std::int64_t>::min(),
                     .title = "&&",
                     .aria = true,
                     .id_suffix = std::string(64, 'i'),
                     .links = {"/\"&<", "/'>"},
                     .image_width = 1};
      if (big) {
        o.height = kBig;
        o.image_width = kBig;
      }
      const Badge badge = makeBadge(o);
      emblemwright::internal::readFitted(*badge, [&](const FittedBadge& fitted) {
        EXPECT_LE(emblemwright::internal::fittedDocument(*badge).size(),
                  emblemwright::internal::fittedDocumentRoom(fitted));
      });
    }
  }
}

class RandomBadges {
 public:
  explicit RandomBadges(std::uint64_t seed) : random_(seed) {}

  std::string text() {
    static constexpr std::string_view kPieces[] = {"",         "a",
                                                   "Build",    " ",
                                                   "<",        ">",
                                                   "&",        "\"",
                                                   "'",        "\xE2\x9D\xA4",
                                                   "\n",       "\t",
                                                   "\x01",     "\xFF",
                                                   "\xE2\x82", "\xE4\xB8\xAD",
                                                   "ß",        "ÿ",
                                                   "social",   "flat",
                                                   "square",   "for-the-badge",
                                                   "#4c1"};
    std::string out;
    for (int n = pick(4); n > 0; --n) out += kPieces[pick(std::size(kPieces))];
    return out;
  }
  std::int64_t number() {
    static constexpr std::int64_t kEdges[] = {0, 1, -1, 2, 9, 11, 14, 20, 28, 100, -100, 1 << 20};
    return pick(8) == 0 ? static_cast<std::int64_t>(random_()) >> pick(64) : kEdges[pick(std::size(kEdges))];
  }
  int pick(std::size_t n) { return static_cast<int>(random_() % n); }

 private:
  std::mt19937_64 random_;
};

std::string outcome(const std::function<std::string()>& render) {
  try {
    return render();
  } catch (const failure::Failure& failure) {
    return std::string(failure.name()) + ": " + failure.message();
  }
}

// The one-pass writer and the tree agree on every badge: every style, each
// optional part present or not, escapes, invalid UTF-8, extreme numbers and
// failures.
TEST(FittedDocument, EqualsTheTreeForRandomBadges) {
  testsupport::TempDir dir;
  const std::string png = testsupport::readFile(std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png");
  const std::string svgLogo = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"/>";
  const char* const kStyles[] = {"flat", "flat-square", "plastic", "for-the-badge", "social"};
  const char* const kLinks[] = {"", "https://a.example/?x=1&y=\"2\"", "/rel<>", "javascript:x", "#'"};
  RandomBadges random(20261230);
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(round);
    BadgeOptions o;
    o.label = random.text();
    o.value = random.text();
    o.style = random.pick(4) == 0 ? random.text() : kStyles[random.pick(std::size(kStyles))];
    for (std::string* colour : {&o.label_color, &o.value_color, &o.label_text_color, &o.value_text_color})
      *colour = random.pick(3) == 0 ? random.text() : "";
    if (random.pick(2)) o.font = random.text();
    if (random.pick(3) == 0) o.font_size = random.number();
    if (random.pick(3) == 0) o.width = random.number();
    if (random.pick(3) == 0) o.height = random.number();
    o.label_shadow = random.pick(4) == 0;
    o.value_shadow = random.pick(4) == 0;
    o.dx = random.number();
    o.dy = random.number();
    if (random.pick(3) == 0) o.title = random.text();
    o.aria = random.pick(2);
    if (random.pick(4) == 0)
      o.id_suffix = random.pick(3) == 0 ? random.text() : "id-" + std::to_string(round);
    for (int n = random.pick(4); n > 0; --n) o.links.emplace_back(kLinks[random.pick(std::size(kLinks))]);
    switch (random.pick(6)) {
      case 0: o.image_data = png; break;
      case 1: o.image_data = svgLogo; break;
      case 2: o.image_data = gifOf(random.pick(40), random.pick(40)); break;
      case 3: o.image_data = random.text(); break;
      default: break;
    }
    if (random.pick(4) == 0) o.image_width = random.number();
    if (random.pick(2)) o.image_color = random.text();
    const Badge badge = makeBadge(o);
    const std::string expected = outcome(
        [&] { return emblemwright::internal::fittedDocumentThroughTree(*badge); });
    ASSERT_EQ(outcome([&] { return emblemwright::toSvg(badge, Revision::fitted); }), expected);
    ASSERT_EQ(outcome([&] { return emblemwright::internal::toSvgThroughTree(badge, Revision::fitted); }),
              expected);
    if (expected.starts_with("<svg")) {
      const xmlread::Result read = xmlread::read(expected, "/>");
      ASSERT_TRUE(read.ok) << read.error << "\n" << expected;
    }
  }
}

}  // namespace
