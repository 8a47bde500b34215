// The fitted layout: its geometry as a table of numbers, the texts made
// well-formed, suggestWidth, and a few documents byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/metrics/measure.hpp"
#include "emblemwright/render.hpp"
#include "files.hpp"
#include "geometry.hpp"
#include "golden.hpp"
#include "well_formed.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::BadgeOptions;
using emblemwright::makeBadge;
using emblemwright::Revision;
using emblemwright::internal::computeGeometry;
using emblemwright::internal::Geometry;

TEST(FittedGeometry, PartsFitTheirTexts) {
  struct Case {
    int line;
    BadgeOptions options;
    std::int64_t width, fontSize, labelBox, valueX, valueBox, endCapX, labelTextX, valueTextX;
    double textY;
  };
  const Case kCases[] = {
      // build is 27.05 wide at 11, passing 42.2: parts 5+28+5 and 5+43+5.
      {__LINE__, {.label = "build", .value = "passing"}, 91, 11, 42, 38, 48, 80, 5, 43, 14.5},
      // Square corners: the label box stops where the value box starts.
      {__LINE__,
       {.label = "build", .value = "passing", .style = "flat square"},
       91,
       11,
       38,
       38,
       48,
       80,
       5,
       43,
       14.5},
      // A chosen width larger than the texts need widens the value part,
      // and the value stays centred in it; a smaller one is not taken.
      {__LINE__,
       {.label = "build", .value = "passing", .width = 151},
       151,
       11,
       42,
       38,
       108,
       140,
       5,
       73,
       14.5},
      {__LINE__, {.label = "build", .value = "passing", .width = 20}, 91, 11, 42, 38, 48, 80, 5, 43, 14.5},
      // The font size chosen: padding 7 at 16; the baseline as in the revisions.
      {__LINE__,
       {.label = "build", .value = "passing", .font_size = 16, .height = 24},
       130,
       16,
       58,
       54,
       68,
       114,
       7,
       61,
       19.0},
      // Empty texts: the padding alone, and the value part at least F wide
      // so that the end cap stays in it.
      {__LINE__, {.label = "", .value = ""}, 21, 11, 14, 10, 6, 10, 5, 16, 14.5},
      // An icon at the corner radius, then the label's padding.
      {__LINE__,
       {.label = "ok", .value = "1", .image_path = "icon.png"},
       65,
       11,
       52,
       48,
       12,
       54,
       29,
       53,
       14.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Geometry g = computeGeometry(*makeBadge(c.options), Revision::fitted);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.options.height);
    EXPECT_EQ(g.fontSize, c.fontSize);
    EXPECT_EQ(g.labelBoxWidth, c.labelBox);
    EXPECT_EQ(g.valueBoxX, c.valueX);
    EXPECT_EQ(g.valueBoxWidth, c.valueBox);
    EXPECT_EQ(g.endCapX, c.endCapX);
    EXPECT_EQ(g.labelTextX, c.labelTextX);
    EXPECT_EQ(g.valueTextX, c.valueTextX);
    EXPECT_EQ(g.textY, c.textY);
  }
}

// A renderer collapses white space and draws none at the ends, so the
// parts are sized for what is drawn.
TEST(FittedGeometry, WhiteSpaceIsMeasuredAsDrawn) {
  const Geometry plain = computeGeometry(*makeBadge({.label = "a b", .value = "c d"}), Revision::fitted);
  for (const auto& [label, value] : {std::pair{"  a b ", "c\t\td"}, {"a\n b", " c \r\n d  "}}) {
    SCOPED_TRACE(label);
    const Geometry g = computeGeometry(*makeBadge({.label = label, .value = value}), Revision::fitted);
    EXPECT_EQ(g.width, plain.width);
    EXPECT_EQ(g.valueBoxX, plain.valueBoxX);
    EXPECT_EQ(g.labelTextX, plain.labelTextX);
    EXPECT_EQ(g.valueTextX, plain.valueTextX);
  }
  EXPECT_EQ(computeGeometry(*makeBadge({.label = "   "}), Revision::fitted).valueBoxX,
            computeGeometry(*makeBadge({.label = ""}), Revision::fitted).valueBoxX);
}

TEST(FittedGeometry, NewBadgeWidthIsTheLeastWidth) {
  const Badge badge = emblemwright::newBadge("build", "passing", "plastic", "#555", "#4c1", "#fff", "#fff",
                                             120, 20);
  EXPECT_EQ(computeGeometry(*badge, Revision::fitted).width, 120);
  badge->width = 10;
  EXPECT_EQ(computeGeometry(*badge, Revision::fitted).width, 91);
  // The revisions keep reading the record's own font size.
  EXPECT_EQ(computeGeometry(*badge, Revision::v2).fontSize, 12);
  EXPECT_EQ(computeGeometry(*badge, Revision::fitted).fontSize, 11);
}

TEST(FittedGeometry, OverflowIsReported) {
  struct Case {
    int line;
    BadgeOptions options;
  };
  const Case kCases[] = {
      {__LINE__, {.label = "a", .font_size = std::numeric_limits<std::int64_t>::max()}},
      {__LINE__, {.label = "a", .width = std::numeric_limits<std::int64_t>::max()}},
      {__LINE__, {.label = "a", .height = std::numeric_limits<std::int64_t>::max(), .image_path = "i.png"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_THROW((void)emblemwright::toSvg(makeBadge(c.options), Revision::fitted), failure::OverflowError);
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
                       .image_color = "#7\x07"};
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("icon.png"), "PNG");
  options.image_path = dir.file("icon.png");
  const Badge badge = makeBadge(options);
  const std::string fitted = emblemwright::toSvg(badge, Revision::fitted);
  for (char control = 1; control <= 7; ++control) EXPECT_EQ(fitted.find(control), std::string::npos);
  EXPECT_EQ(fitted.find('\xFF'), std::string::npos);
  EXPECT_NE(fitted.find("l\xEF\xBF\xBD<"), std::string::npos);
  EXPECT_NE(fitted.find("fill:#2\xEF\xBF\xBD\""), std::string::npos);
  // The record itself is left as it was, and the revisions pass bytes through.
  EXPECT_EQ(badge->label, "l\x01");
  for (Revision revision : {Revision::v1, Revision::v2, Revision::v3}) {
    EXPECT_NE(emblemwright::toSvg(badge, revision).find("l\x01<"), std::string::npos);
  }
}

TEST(SuggestWidth, FittedIsItsNaturalWidth) {
  const Badge badge = makeBadge({.label = "build", .value = "passing", .width = 300});
  EXPECT_EQ(emblemwright::suggestWidth(badge, Revision::fitted), 91);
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
      const Geometry g = computeGeometry(*badge, revision);
      // Measured at the revision's font size, with the padding to spare.
      EXPECT_EQ(g.valueTextX + metrics::measureText(c.value, 12) + 5, g.width);
    }
  }
}

TEST(SuggestWidth, PaddingTheValuePutsItPastTheLabel) {
  const Badge padded = emblemwright::newBadge("coverage", "93%     ", "plastic", "#555", "#4c1", "#fff",
                                              "#fff", 0, 20);
  const Geometry g = computeGeometry(*padded, Revision::v2);
  EXPECT_GT(g.valueBoxX, g.labelTextX + metrics::measureText("coverage", 12));
  const Badge bare = emblemwright::newBadge("coverage", "93%", "plastic", "#555", "#4c1", "#fff", "#fff", 0,
                                            20);
  EXPECT_LT(computeGeometry(*bare, Revision::v2).valueBoxX,
            g.labelTextX + metrics::measureText("coverage", 12));
}

TEST(Render, FittedDocuments) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("three.png"), "PNG");
  Badge shadows = makeBadge({.label = "version",
                             .value = "v1.2.3",
                             .label_color = "#555",
                             .value_color = "#007ec6",
                             .label_text_color = "#fff",
                             .value_text_color = "#fff",
                             .label_shadow = true,
                             .dx = 1,
                             .dy = 1});
  Badge icon = makeBadge({.label = "docs",
                          .value = "latest",
                          .style = "flat square",
                          .image_path = dir.file("three.png"),
                          .image_color = "#abc"});
  Badge broken = makeBadge({.label = "R&D \x01", .value = "\xC3(<ok>)", .width = 120});
  EXPECT_TRUE(testsupport::matchesGolden("fitted_version_shadow.svg",
                                         emblemwright::toSvg(shadows, Revision::fitted)));
  EXPECT_TRUE(
      testsupport::matchesGolden("fitted_icon_square.svg", emblemwright::toSvg(icon, Revision::fitted)));
  EXPECT_TRUE(
      testsupport::matchesGolden("fitted_replaced_bytes.svg", emblemwright::toSvg(broken, Revision::fitted)));
}

}  // namespace
