// Badge geometry as a table of numbers, and the overflow failure at each
// checked step that a record can reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "emblemwright/failure/failure.hpp"
#include "geometry.hpp"

namespace {

using emblemwright::BadgeRecord;
using emblemwright::Revision;
using emblemwright::internal::computeGeometry;
using emblemwright::internal::Geometry;

// The two limits are not mirror images: kMin is -kMax - 1. And kMax is odd, so kMax / 2 * 2 gives
// kMax - 1. The overflow rows count on both facts.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Font size, width and height are three integers in a row, so swapping two of them still compiles;
// keep this order in each table row.
BadgeRecord record(std::string label, std::string value, std::string style, std::int64_t fontSize,
                   std::int64_t width, std::int64_t height, bool icon) {
  BadgeRecord b;
  b.label = std::move(label);
  b.value = std::move(value);
  b.style = std::move(style);
  b.font_size = fontSize;
  b.width = width;
  b.height = height;
  // With no icon the path keeps its default, and the rows then expect an icon width of 0.
  if (icon) b.image_path = "icon.png";
  return b;
}

TEST(Geometry, WorkedRows) {
  struct Case {
    int line;
    BadgeRecord badge;
    std::int64_t I, P, h, L, V;
    std::string_view R, O;
    // With r as the number in R and W as the width, X is L - V + r when L is greater than V,
    // otherwise L - F + r. The first row gives 110 - 30 + 4 = 84, the second 40 - 12 + 0 = 28.
    // From there the value box is W - h - X, the end cap W - F, the label text P + r and the value
    // text X + 2. Negative results are kept, not clamped to 0.
    std::int64_t X, labelBox, valueBox, endCapX, labelTextX, valueTextX;
    // This fits (H + F) / 2 - 1 with the half kept: height 20 and font size 11 give 14.5. Halves
    // are exact in binary, so the plain equality check needs no tolerance.
    double textY;
  };
  const Case kCases[] = {
      {__LINE__, record("Open source", "\xE2\x9D\xA4", "plastic", 12, 100, 20, false), 0, 2, 6, 110, 30, "4",
       ".1", 84, 99, 10, 88, 6, 86, 15.0},
      {__LINE__, record("ab", "cde", "flat square", 12, 80, 20, true), 20, 22, 6, 40, 50, "0", "0", 28, 38,
       46, 68, 22, 30, 15.0},
      {__LINE__, record("ab", "cde", "flat square", 11, 80, 20, false), 0, 2, 5, 18, 27, "0", "0", 7, 16, 68,
       69, 2, 9, 14.5},
      // A tie takes the second branch.
      {__LINE__, record("Hello", "world", "flat square", 12, 120, 20, false), 0, 2, 6, 50, 50, "0", "0", 38,
       45, 76, 108, 2, 40, 15.0},
      // Both words: square corners and the plastic gradient.
      {__LINE__, record("", "", "plastic square", 12, 120, 20, false), 0, 2, 6, 0, 0, "0", ".1", -12, 0, 126,
       108, 2, -10, 15.0},
      // A capital S is not "square"; small and negative font sizes.
      {__LINE__, record("ab", "c", "Square", 3, 10, 20, false), 0, 2, 1, 2, 1, "4", "0", 5, 0, 4, 7, 6, 7,
       10.5},
      {__LINE__, record("ab", "c", "", 2, 10, 20, false), 0, 2, 1, 0, 0, "4", "0", 2, -2, 7, 8, 6, 4, 10.0},
      {__LINE__, record("ab", "c", "", 1, 10, 20, false), 0, 2, 0, -2, -1, "4", "0", 1, -4, 9, 9, 6, 3, 9.5},
      {__LINE__, record("ab", "c", "", -5, 10, -4, false), 0, 2, -2, -14, -7, "4", "0", -5, -16, 17, 15, 6,
       -3, -5.5},
  };
  for (const Case& c : kCases) {
    // The expectations do not stop the loop, so the stored source line is what ties a failure to
    // its row.
    SCOPED_TRACE(c.line);
    const Geometry g = computeGeometry(c.badge, Revision::v3);
    EXPECT_EQ(g.iconWidth, c.I);
    EXPECT_EQ(g.textPad, c.P);
    EXPECT_EQ(g.halfFontSize, c.h);
    EXPECT_EQ(g.labelExtent, c.L);
    EXPECT_EQ(g.valueExtent, c.V);
    EXPECT_EQ(g.radiusText, c.R);
    EXPECT_EQ(g.opacity, c.O);
    EXPECT_EQ(g.valueBoxX, c.X);
    EXPECT_EQ(g.labelBoxWidth, c.labelBox);
    EXPECT_EQ(g.valueBoxWidth, c.valueBox);
    EXPECT_EQ(g.endCapX, c.endCapX);
    EXPECT_EQ(g.labelTextX, c.labelTextX);
    EXPECT_EQ(g.valueTextX, c.valueTextX);
    EXPECT_EQ(g.textY, c.textY);
  }
}

// The names front ends write are told by a comparison, any other text by a
// search for both words: the two must agree, and a text of a name's length
// that is not the name must still be searched.
TEST(Geometry, StyleLookOfNamesAndOtherTexts) {
  struct Case {
    int line;
    std::string_view style;
    bool square, plastic;
  };
  const Case kCases[] = {
      {__LINE__, "flat", false, false},          {__LINE__, "plastic", false, true},
      {__LINE__, "flat-square", true, false},    {__LINE__, "flat square", true, false},
      {__LINE__, "for-the-badge", false, false}, {__LINE__, "social", false, false},
      {__LINE__, "", false, false},              {__LINE__, "square", true, false},
      {__LINE__, "plastic square", true, true},  {__LINE__, "square plastic", true, true},
      {__LINE__, "Square", false, false},        {__LINE__, "PLASTIC", false, false},
      {__LINE__, "flat-Square", false, false},   {__LINE__, "plasticsquare", true, true},
      {__LINE__, "plastik", false, false},       {__LINE__, "xsquarex", true, false},
      {__LINE__, "squar", false, false},         {__LINE__, "plasti", false, false},
      {__LINE__, "plastic ", false, true},       {__LINE__, "flat squares", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const emblemwright::internal::StyleLook look = emblemwright::internal::styleLook(c.style);
    EXPECT_EQ(look.square, c.square);
    EXPECT_EQ(look.plastic, c.plastic);
    // Running the search on the known names as well is what shows that the quick comparison gives
    // the same answer.
    const emblemwright::internal::StyleLook searched = emblemwright::internal::searchedLook(c.style);
    EXPECT_EQ(searched.square, c.square);
    EXPECT_EQ(searched.plastic, c.plastic);
  }
}

TEST(Geometry, LabelBoxWidthPerRevision) {
  struct Case {
    int line;
    BadgeRecord badge;
    // The rows fit L - F for v1, L for v2 and L - nL for v3. "Hello" with an icon has L = 45 + 5 +
    // 20 = 70, hence 58, 70 and 65.
    std::int64_t v1, v2, v3;
  };
  const Case kCases[] = {
      {__LINE__, record("Hello", "world", "flat square", 12, 120, 20, true), 58, 70, 65},
      {__LINE__, record("Programming language:", "Lumen", "plastic", 12, 220, 20, true), 218, 230, 209},
      {__LINE__, record("Programming language:", "Lumen", "plastic", 14, 256, 32, true), 270, 284, 263},
      {__LINE__, record("", "", "plastic", 12, 120, 20, false), -12, 0, 0},
      {__LINE__, record("Build", "ok", "plastic", 12, 120, 20, false), 38, 50, 45},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(computeGeometry(c.badge, Revision::v1).labelBoxWidth, c.v1);
    EXPECT_EQ(computeGeometry(c.badge, Revision::v2).labelBoxWidth, c.v2);
    EXPECT_EQ(computeGeometry(c.badge, Revision::v3).labelBoxWidth, c.v3);
    // Nothing else depends on the revision.
    EXPECT_EQ(computeGeometry(c.badge, Revision::v1).valueBoxX,
              computeGeometry(c.badge, Revision::v3).valueBoxX);
  }
}

TEST(Geometry, OverflowAtEveryReachableStep) {
  const std::string longText(1000, 'x');
  struct Case {
    int line;
    BadgeRecord badge;
    Revision revision;
  };
  // Each row is tuned so that the steps before the named one still fit. With font size kMax / 2 +
  // 3, S is kMax / 2 and two bytes give kMax - 1, which fits; adding nL = 2 then overflows.
  // Likewise a height of kMax - 2 lets H + 2 land exactly on kMax, and a width of kMin + 6 lets W
  // - h land exactly on kMin before W - F underflows.
  const Case kCases[] = {
      {__LINE__, record("a", "b", "", kMin, 10, 20, false), Revision::v3},             // F - 3
      {__LINE__, record(longText, "", "", kMax / 100, 10, 20, false), Revision::v3},   // nL * S
      {__LINE__, record("", longText, "", kMax / 100, 10, 20, false), Revision::v3},   // nV * S
      {__LINE__, record("a", "b", "", 12, 10, kMax, true), Revision::v3},              // H + 2
      {__LINE__, record("aa", "", "", kMax / 2 + 3, 10, 20, false), Revision::v3},     // (nL*S) + nL
      {__LINE__, record("aaaa", "", "", kMax / 4, 10, kMax - 2, true), Revision::v3},  // ... + I
      {__LINE__, record("", "", "", kMin + 3, 10, 20, false), Revision::v3},           // (L - F) + r
      {__LINE__, record("", "", "", 12, kMin, 20, false), Revision::v3},               // W - h
      {__LINE__, record("", "", "", 12, kMin + 6, 20, false), Revision::v3},           // W - F
      {__LINE__, record("", "v", "", -10, 100, kMax - 2, true), Revision::v1},         // v1 box L - F
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    try {
      (void)computeGeometry(c.badge, c.revision);
      // Reached only when the call returns normally; without it a row that stopped overflowing
      // would pass unnoticed.
      ADD_FAILURE() << "no overflow";
    } catch (const failure::OverflowError& e) {
      // Message and procname are the same for all rows, so these checks do not tell which step
      // failed. When the arithmetic is reordered, work through the row comments again by hand.
      EXPECT_EQ(e.message(), "over- or underflow");
      EXPECT_EQ(e.site().procname, "sysFatal");
    }
  }
}

}  // namespace
