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

TEST(Palette, ResolvesColourFunctionsAsPeopleWriteThem) {
  const struct {
    int line;
    const char* in;
    const char* out;
  } kCases[] = {
      {__LINE__, "rgb(255,0,0)", "#ff0000"},
      {__LINE__, "RGB( 0, 128 , 255 )", "#0080ff"},
      {__LINE__, "rgb(100%, 50%, 0%)", "#ff8000"},
      {__LINE__, "rgb(0 0 0)", "#000000"},
      {__LINE__, "rgb(300,-5,12.6)", "#ff000d"},  // clamped, rounded
      {__LINE__, "rgba(0,0,0,0.5)", "#00000080"},
      {__LINE__, "rgba(0,0,0,1)", "#000000"},  // opaque: six digits
      {__LINE__, "rgba(10,20,30,50%)", "#0a141e80"},
      {__LINE__, "rgb(10 20 30 / 0.25)", "#0a141e40"},
      {__LINE__, "rgba(255,255,255,0)", "#ffffff00"},
      {__LINE__, "hsl(0, 100%, 50%)", "#ff0000"},
      {__LINE__, "hsl(120, 100%, 25%)", "#008000"},
      {__LINE__, "hsl(240deg 100% 50%)", "#0000ff"},
      {__LINE__, "hsl(0.5turn, 100%, 50%)", "#00ffff"},
      {__LINE__, "hsl(-120, 100%, 50%)", "#0000ff"},
      {__LINE__, "hsl(60, 100, 50)", "#ffff00"},
      {__LINE__, "hsla(120, 100%, 50%, 0.3)", "#00ff004d"},
      {__LINE__, "hsl(0 0% 100% / 50%)", "#ffffff80"},
      {__LINE__, "hsl(200, 50%, 40%)", "#337799"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(resolveColor(c.in), std::optional<std::string>(c.out)) << c.in;
  }
  for (const char* in :
       {"rgb(1,2)", "rgb(1,2,3,4,5)", "rgb(1 2 3 4)", "rgb(1,2,3", "rgb 1,2,3)", "rgb(a,b,c)", "rgb(1px,2,3)",
        "rgb(1,,3)", "rgb(1 2 / 3 / 4)", "hsl(1%,2%,3%)", "hsl(1,2px,3)", "cmyk(1,2,3,4)", "rgb(nan,1,2)",
        "rgb(inf,1,2)", "rgb(1,2,3)x", "rgb()"}) {
    EXPECT_EQ(resolveColor(in), std::nullopt) << in;
  }
}

TEST(Palette, RefusesWhatIsNoColour) {
  for (const char* in : {"", "#", "#12", "12345", "#1234567", "ggg", "#ggg", "notacolour", "brightgreen ",
                         " red", "url(#x)", "\"/><script>", "#4c1;fill:red"}) {
    EXPECT_EQ(resolveColor(in), std::nullopt) << in;
  }
}

}  // namespace
