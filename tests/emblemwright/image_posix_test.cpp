// Logos judged by real programs: xmllint, a real XML parser, agrees with the
// checker on which documents are well-formed, and rsvg-convert draws a
// recoloured logo in nothing but the asked colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "files.hpp"
#include "image.hpp"
#include "png_pixels.hpp"
#include "run_program.hpp"
#include "svg_cases.hpp"

namespace {

using emblemwright::internal::describeImage;
using emblemwright::internal::recolouredSvg;
using testsupport::Rgba;

TEST(SvgWellFormed, XmllintAgrees) {
  testsupport::TempDir dir;
  for (const imagetest::SvgCase& c : imagetest::kSvgCases) {
    SCOPED_TRACE(c.line);
    testsupport::writeFile(dir.file("case.svg"), std::string(c.svg));
    const testsupport::RunResult r = testsupport::runProgram(XMLLINT, {"--noout", "--nonet", "case.svg"}, dir.path());
    // A namespace error is printed, though xmllint may still exit 0.
    const bool wellFormed = r.status == 0 && r.err.empty();
    EXPECT_EQ(wellFormed, c.wellFormed) << r.err;
  }
}

struct Drawn {
  int opaque = 0;   // pixels of the logo
  int other = 0;    // of them, those of another colour
  Rgba sample{};    // one of the other ones
};

// Draws `svg` at 48 by 48 and counts its opaque pixels, and those of them
// that are not `want`.
Drawn draw(const testsupport::TempDir& dir, const std::string& svg, Rgba want) {
  testsupport::writeFile(dir.file("logo.svg"), svg);
  const testsupport::RunResult r = testsupport::runProgram(
      RSVG_CONVERT, {"--width=48", "--height=48", "--output=logo.png", "logo.svg"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const testsupport::Picture picture = testsupport::readPng(dir.file("logo.png"));
  EXPECT_EQ(picture.width, 48u);
  Drawn drawn;
  for (const Rgba& p : picture.pixels) {
    if (p.a < 250) continue;  // edges blend with nothing
    ++drawn.opaque;
    if (std::abs(p.r - want.r) > 2 || std::abs(p.g - want.g) > 2 || std::abs(p.b - want.b) > 2) {
      ++drawn.other;
      drawn.sample = p;
    }
  }
  return drawn;
}

TEST(RecolouredSvg, RsvgDrawsOnlyTheAskedColour) {
  struct Case {
    int line;
    std::string svg;
  };
  const std::string square = "M2 2h20v20H2z";
  const Case kCases[] = {
      {__LINE__, "<svg viewBox=\"0 0 24 24\"><path d=\"" + square + "\"/></svg>"},
      {__LINE__, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><title>x</title>"
                 "<path fill=\"#231f20\" d=\"" + square + "\"/></svg>"},
      {__LINE__, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                 "<style>.a{fill:#231f20}</style><path class=\"a\" d=\"" + square + "\"/></svg>"},
      {__LINE__, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><g fill=\"none\">"
                 "<path stroke=\"#111\" stroke-width=\"4\" d=\"" + square + "\"/></g></svg>"},
  };
  testsupport::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(describeImage(c.svg).has_value());
    for (const auto& [colour, want] : {std::pair{"#e05d44", Rgba{0xe0, 0x5d, 0x44, 255}},
                                       std::pair{"white", Rgba{255, 255, 255, 255}}}) {
      const Drawn drawn = draw(dir, recolouredSvg(c.svg, colour), want);
      EXPECT_GT(drawn.opaque, 400) << colour;
      EXPECT_EQ(drawn.other, 0) << colour << ": e.g. " << int{drawn.sample.r} << "," << int{drawn.sample.g} << ","
                                << int{drawn.sample.b};
    }
  }
}

TEST(RecolouredSvg, RsvgStillDrawsBothColoursOfATwoColourLogo) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
      "<path fill=\"#ff0000\" d=\"M0 0h12v24H0z\"/><path fill=\"#0000ff\" d=\"M12 0h12v24H12z\"/></svg>";
  testsupport::TempDir dir;
  const Drawn red = draw(dir, recolouredSvg(svg, "#00ff00"), Rgba{255, 0, 0, 255});
  EXPECT_GT(red.opaque, 2000);
  EXPECT_GT(red.other, 1000);  // the blue half
  EXPECT_LT(red.other, red.opaque - 1000);
}

}  // namespace
