// The palette: every accepted form, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "emblemwright/palette.hpp"

namespace {

using emblemwright::resolveColor;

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
  for (const char* in : {"", "#", "#12", "12345", "#1234567", "ggg", "#ggg", "notacolour", "brightgreen ",
                         " red", "url(#x)", "\"/><script>", "#4c1;fill:red"}) {
    EXPECT_EQ(resolveColor(in), std::nullopt) << in;
  }
}

}  // namespace
