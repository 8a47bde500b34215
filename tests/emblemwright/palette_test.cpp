// The palette: every accepted form, and what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "contrast.hpp"
#include "emblemwright/palette.hpp"
#include "palette_internal.hpp"

namespace {

using emblemwright::resolveColor;

// Palette names win over CSS ones: `green` gives #97ca00, not the CSS #008000. Other CSS names
// come back in lower case. Hex colours gain a missing `#` but keep their letter case and number of
// digits, so `4c1` is not widened to six.
TEST(Palette, ResolvesNamesHexAndCssColours) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"brightgreen", "#4c1"},
      {"BrightGreen", "#4c1"},
      {"green", "#97ca00"},
      {"yellowgreen", "#a4a61d"},
      {"yellow", "#dfb317"},
      {"orange", "#fe7d37"},
      {"red", "#e05d44"},
      {"blue", "#007ec6"},
      {"grey", "#555"},
      {"gray", "#555"},
      {"lightgrey", "#9f9f9f"},
      {"lightgray", "#9f9f9f"},
      {"success", "#4c1"},
      {"important", "#fe7d37"},
      {"critical", "#e05d44"},
      {"informational", "#007ec6"},
      {"inactive", "#9f9f9f"},
      {"4c1", "#4c1"},
      {"#4c1", "#4c1"},
      {"4c1f", "#4c1f"},
      {"#ABCDEF", "#ABCDEF"},
      {"abcdef80", "#abcdef80"},
      {"rebeccapurple", "rebeccapurple"},
      {"AliceBlue", "aliceblue"},
      {"teal", "teal"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveColor(c.in), std::optional<std::string>(c.out)) << c.in;
}

TEST(Palette, RefusesWhatIsNoColour) {
  // Hex needs 3, 4, 6 or 8 digits, so 2, 5 and 7 are refused. Blanks are not trimmed, and a valid
  // colour followed by more text is refused whole, which keeps markup and extra style declarations
  // out.
  for (const char* in : {"", "#", "#12", "12345", "#1234567", "ggg", "#ggg", "notacolour", "brightgreen ",
                         " red", "url(#x)", "\"/><script>", "#4c1;fill:red"}) {
    EXPECT_EQ(resolveColor(in), std::nullopt) << in;
  }
}

TEST(Palette, ReadableTextHasTheHigherContrast) {
  struct Case {
    int line;
    const char* background;
    std::uint32_t rgb;     // what it draws as
    const char* readable;  // the colour with the higher ratio
  };
  // An alpha channel is left out of the reckoning: `#ffff0080` is judged as plain yellow. By the
  // WCAG formula the last two rows are nearly even: #878787 has about 3.59 against white and 3.52
  // against #333, #888 about 3.54 and 3.56.
  const Case kCases[] = {
      {__LINE__, "white", 0xffffff, "#333"},
      {__LINE__, "yellow", 0xdfb317, "#333"},
      {__LINE__, "lightgrey", 0x9f9f9f, "#333"},
      {__LINE__, "green", 0x97ca00, "#333"},
      {__LINE__, "brightgreen", 0x44cc11, "#333"},
      {__LINE__, "blue", 0x007ec6, "#fff"},
      {__LINE__, "red", 0xe05d44, "#fff"},
      {__LINE__, "black", 0x000000, "#fff"},
      {__LINE__, "#555", 0x555555, "#fff"},
      {__LINE__, "FFF", 0xffffff, "#333"},
      {__LINE__, "#ffff0080", 0xffff00, "#333"},
      {__LINE__, "navy", 0x000080, "#fff"},
      {__LINE__, "rebeccapurple", 0x663399, "#fff"},
      {__LINE__, "GOLD", 0xffd700, "#333"},
      // Close to the turning point, on either side of it.
      {__LINE__, "#878787", 0x878787, "#fff"},
      {__LINE__, "#888", 0x888888, "#333"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string_view readable = emblemwright::readableTextOn(c.background);
    EXPECT_EQ(readable, std::string_view(c.readable));
    const double white = testsupport::contrastRatio(c.rgb, 0xffffff),
                 dark = testsupport::contrastRatio(c.rgb, 0x333333);
    // Works the answer out again from the ratios, so a wrong entry in the table is noticed too. A
    // tie would go to white.
    EXPECT_EQ(readable, white >= dark ? "#fff" : "#333") << "white " << white << ", #333 " << dark;
  }
  // What no colour names gets the default white.
  EXPECT_EQ(emblemwright::readableTextOn("bluish"), "#fff");
  EXPECT_EQ(emblemwright::readableTextOn(""), "#fff");
}

// A record's colour is drawn as written: "green" there is the CSS colour,
// not the badge palette's.
TEST(Palette, DrawnColoursSkipThePalette) {
  using emblemwright::internal::drawnRgb;
  EXPECT_EQ(drawnRgb("green"), 0x008000u);
  // Each short digit is doubled: 4, c, 1 become 44, cc, 11. In the next two lines the alpha digits
  // are dropped.
  EXPECT_EQ(drawnRgb("#4c1"), 0x44cc11u);
  EXPECT_EQ(drawnRgb("#4c1f"), 0x44cc11u);
  EXPECT_EQ(drawnRgb("#ABCDEF80"), 0xabcdefu);
  // The `#` is required here, although `resolveColor` accepts the same text without it.
  EXPECT_EQ(drawnRgb("4c1"), std::nullopt);
  EXPECT_EQ(drawnRgb("#12"), std::nullopt);
  EXPECT_EQ(drawnRgb("url(#x)"), std::nullopt);
  // The same word gets opposite text colours: CSS green, 008000, is dark enough for white, while
  // the palette's 97ca00 in the next line needs #333.
  EXPECT_EQ(emblemwright::internal::readableTextOnDrawn("green"), "#fff");
  EXPECT_EQ(emblemwright::readableTextOn("green"), "#333");
}

}  // namespace
