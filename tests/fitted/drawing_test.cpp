// The fitted layout as readers see it: documents drawn by rsvg-convert and
// headless Chromium, and checked from their pixels. Every style draws two
// dozen everyday badges with each text inside its part and centred in it,
// clean corners on a dark page and nothing outside the badge; widths stay
// near the peers'; plastic has its gloss; text colours left empty read on
// their background; ids never collide inline; links cover their parts; and
// the documents are valid SVG 1.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contrast.hpp"
#include "emblemwright/palette.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "files.hpp"
#include "fitted_texts.hpp"
#include "fitted_badge.hpp"
#include "fitted_geometry.hpp"
#include "png_pixels.hpp"
#include "run_program.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::BadgeOptions;
using emblemwright::Revision;
using emblemwright::internal::FittedGeometry;
using emblemwright::internal::FittedPart;
using testsupport::TempDir;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& p) {
  return out << "rgb(" << p.r << "," << p.g << "," << p.b << ")";
}

int distance(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct Image {
  unsigned width = 0, height = 0;
  std::vector<Rgb> pixels;
  const Rgb& at(unsigned x, unsigned y) const { return pixels[y * width + x]; }
};

// The colours of an opaque picture (every one here is drawn over a page).
Image readPng(const std::string& path) {
  const testsupport::Picture picture = testsupport::readPng(path);
  Image image{picture.width, picture.height, {}};
  image.pixels.reserve(picture.pixels.size());
  for (const testsupport::Rgba& p : picture.pixels) image.pixels.push_back({p.r, p.g, p.b});
  return image;
}

Rgb rgbOf(std::string_view hex) {
  const auto digit = [&](std::size_t i) { return std::stoi(std::string(hex.substr(i, 2)), nullptr, 16); };
  return {digit(1), digit(3), digit(5)};
}

constexpr std::string_view kDarkPage = "#0d1117";

// The document drawn by rsvg-convert at `zoom` over `page`.
Image rasterise(const std::string& svg, int zoom, std::string_view page) {
  TempDir dir;
  testsupport::writeFile(dir.file("in.svg"), svg);
  const auto run = testsupport::runProgram(
      RSVG_CONVERT,
      {"-z", std::to_string(zoom), "-b", std::string(page), "-o", dir.file("out.png"), dir.file("in.svg")},
      dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return readPng(dir.file("out.png"));
}

using testsupport::withoutTextsAt;

// The document on a canvas `extra` units wider than the badge, so that
// anything drawn past its right edge shows.
std::string widened(std::string svg, std::int64_t width, std::int64_t extra) {
  const std::string was = " width=\"" + std::to_string(width) + "\"";
  svg.replace(svg.find(was), was.size(), " width=\"" + std::to_string(width + extra) + "\"");
  return svg;
}

// The columns, in units, where `drawn` differs from `base`: a text's ink.
struct Ink {
  bool any = false;
  double left = 0, right = 0;
  double centre() const { return (left + right) / 2; }
};
Ink inkBetween(const Image& base, const Image& drawn, int zoom) {
  Ink ink;
  unsigned lo = drawn.width, hi = 0;
  for (unsigned y = 0; y < drawn.height; ++y) {
    for (unsigned x = 0; x < drawn.width; ++x) {
      if (distance(base.at(x, y), drawn.at(x, y)) < 96) continue;
      lo = std::min(lo, x);
      hi = std::max(hi, x + 1);
    }
  }
  if (hi == 0) return ink;
  return {true, static_cast<double>(lo) / zoom, static_cast<double>(hi) / zoom};
}

FittedGeometry geometryOf(const Badge& badge) {
  return emblemwright::internal::readFitted(*badge, [](const emblemwright::internal::FittedBadge& fitted) {
    return emblemwright::internal::fittedGeometry(fitted);
  });
}

// What each style leaves around a text: the padding on either side, and
// the gap after a logo; the text is centred in what is left.
struct Look {
  std::string_view style;
  double labelPadding, valuePadding, logoGap;
  bool rounded;
};
constexpr Look kLooks[] = {
    {"flat", 5, 5, 3, true},    {"flat-square", 5, 5, 3, false},
    {"plastic", 5, 5, 3, true}, {"for-the-badge", 12, 12, 6, false},
    {"social", 5, 4, 3, true},
};
const Look& lookOf(std::string_view style) {
  return *std::find_if(std::begin(kLooks), std::end(kLooks), [&](const Look& l) { return l.style == style; });
}

const std::string kIcon = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";

struct Everyday {
  const char* name;
  BadgeOptions options;
};

// Two dozen badges people put in READMEs, and the texts that test a layout.
std::vector<Everyday> everydayBadges() {
  return {
      {"build", {.label = "build", .value = "passing"}},
      {"license", {.label = "license", .value = "MIT"}},
      {"version", {.label = "version", .value = "v1.2.3"}},
      {"coverage", {.label = "coverage", .value = "93%"}},
      {"downloads", {.label = "downloads", .value = "1.2k/month"}},
      {"code_style", {.label = "code style", .value = "black"}},
      {"python", {.label = "python", .value = "3.8 | 3.9 | 3.10"}},
      {"chat", {.label = "chat", .value = "on discord"}},
      {"prs", {.label = "PRs", .value = "welcome"}},
      {"tests", {.label = "tests", .value = "1289 passed"}},
      {"platform", {.label = "platform", .value = "linux | macos | windows"}},
      {"stars", {.label = "stars", .value = "1.2k"}},
      {"long", {.label = "continuous integration", .value = "passing on all platforms"}},
      {"emoji", {.label = "made with", .value = "\xE2\x9D\xA4 and \xE2\x98\x95"}},
      {"colour_emoji", {.label = "\xF0\x9F\x9A\x80 release", .value = "\xF0\x9F\x8E\x89 v2"}},
      {"accents", {.label = "caf\xC3\xA9", .value = "na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 \xE2\x9C\x93"}},
      {"greek_cyrillic",
       {.label = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
        .value = "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}},
      {"cjk",
       {.label = "\xE7\x8A\xB6\xE6\x80\x81", .value = "\xE9\x80\x9A\xE8\xBF\x87\xE6\xB5\x8B\xE8\xAF\x95"}},
      {"arabic",
       {.label = "\xD8\xA7\xD9\x84\xD8\xAD\xD8\xA7\xD9\x84\xD8\xA9",
        .value = "\xD9\x86\xD8\xA7\xD8\xAC\xD8\xAD"}},
      {"hebrew",
       {.label = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", .value = "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA"}},
      {"empty_label", {.label = "", .value = "passing"}},
      {"empty_value", {.label = "build", .value = ""}},
      {"kerning", {.label = "AVATAR", .value = "WAVE Type"}},
      {"white_space", {.label = "  spaced\tout ", .value = " 1  2\n3 "}},
      {"logo", {.label = "checked", .value = "ok", .image_path = kIcon}},
      {"logo_only_value", {.label = "", .value = "ok", .image_path = kIcon}},
      {"wide_logo", {.label = "docs", .value = "latest", .image_path = kIcon, .image_width = 30}},
      {"chosen_width", {.label = "build", .value = "passing", .width = 160}},
      {"size9", {.label = "build", .value = "passing", .font_size = 9}},
      {"size14", {.label = "version", .value = "v1.2.3", .font_size = 14, .height = 26}},
      {"shadow",
       {.label = "build", .value = "passing", .label_shadow = true, .value_shadow = true, .dx = 1, .dy = 1}},
  };
}

class Gallery : public testing::TestWithParam<std::string_view> {};

INSTANTIATE_TEST_SUITE_P(EveryStyle, Gallery,
                         testing::Values("flat", "flat-square", "plastic", "for-the-badge", "social"),
                         [](const testing::TestParamInfo<std::string_view>& style) {
                           std::string name(style.param);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Each text inside its part and centred in its room within 1.5 units, the
// corners clean on a dark page (the page colour where the outline is round,
// the part's own where it is square), and nothing drawn past the badge.
TEST_P(Gallery, EachTextInsideItsPartAndCentred) {
  constexpr int kZoom = 4;
  constexpr std::int64_t kMargin = 40;
  const Look& look = lookOf(GetParam());
  for (Everyday badge : everydayBadges()) {
    SCOPED_TRACE(badge.name);
    badge.options.style = std::string(GetParam());
    badge.options.label_color = "#555";
    badge.options.value_color = "#007ec6";
    badge.options.label_text_color = "";
    badge.options.value_text_color = "";
    const Badge b = emblemwright::makeBadge(badge.options);
    const std::string svg = emblemwright::toSvg(b, Revision::fitted);
    const FittedGeometry g = geometryOf(b);
    const emblemwright::internal::FittedBadge fitted(*b, emblemwright::internal::scanRecord(*b));

    const std::string wide = widened(svg, g.width, kMargin);
    const std::string bare = withoutTextsAt(withoutTextsAt(wide, g.label.textX), g.value.textX);
    const Image base = rasterise(bare, kZoom, kDarkPage);
    const Image whole = rasterise(wide, kZoom, kDarkPage);
    ASSERT_EQ(base.width, static_cast<unsigned>((g.width + kMargin) * kZoom));

    const auto check = [&](const char* which, const FittedPart& part,
                           const emblemwright::internal::FittedText& text, double padding,
                           std::int64_t otherAnchor) {
      SCOPED_TRACE(which);
      if (text.empty()) return;
      ASSERT_TRUE(part.drawn);
      const Ink ink = inkBetween(base, rasterise(withoutTextsAt(wide, otherAnchor), kZoom, kDarkPage), kZoom);
      ASSERT_TRUE(ink.any) << "no pixels drawn";
      const double boxLeft = static_cast<double>(part.boxX) / 1000;
      const double boxRight = boxLeft + static_cast<double>(part.width);
      EXPECT_GE(ink.left, boxLeft) << "the text starts left of its part";
      EXPECT_LE(ink.right, boxRight) << "the text runs past its part";
      const bool logoHere = fitted.logo && static_cast<double>(g.logoX) / 1000 >= boxLeft &&
                            static_cast<double>(g.logoX) / 1000 < boxRight;
      const double roomLeft = logoHere ? static_cast<double>(g.logoX) / 1000 +
                                             static_cast<double>(g.logoWidth) + look.logoGap
                                       : boxLeft + padding;
      const double roomCentre = (roomLeft + boxRight - padding) / 2;
      EXPECT_NEAR(ink.centre(), roomCentre, 1.5)
          << "ink " << ink.left << "-" << ink.right << ", room " << roomLeft << "-" << boxRight - padding;
    };
    const std::int64_t none = -1;  // no text is anchored there
    check("label", g.label, fitted.label, look.labelPadding, g.value.drawn ? g.value.textX : none);
    check("value", g.value, fitted.value, look.valuePadding, g.label.drawn ? g.label.textX : none);

    // Nothing past the badge's right edge.
    const Rgb page = rgbOf(kDarkPage);
    for (unsigned y = 0; y < whole.height; ++y) {
      for (unsigned x = static_cast<unsigned>(g.width * kZoom); x < whole.width; ++x) {
        ASSERT_EQ(whole.at(x, y), page) << "at " << x << "," << y;
      }
    }
    // The corners: a round outline leaves the page there (at four times the
    // size, the corner pixel lies wholly outside the arc), a square one is
    // the part's colour up to its last pixel.
    const unsigned right = static_cast<unsigned>(g.width * kZoom) - 1, bottom = whole.height - 1;
    for (const auto& [x, y] : {std::pair{0u, 0u}, {right, 0u}, {0u, bottom}, {right, bottom}}) {
      SCOPED_TRACE(testing::Message() << "corner " << x << "," << y);
      if (look.rounded) {
        EXPECT_EQ(whole.at(x, y), page);
      } else {
        const bool label = g.label.drawn && (x == 0 || !g.value.drawn);
        EXPECT_EQ(whole.at(x, y), rgbOf(label ? "#555555" : "#007ec6"));
      }
    }
  }
}

// The widths of the peers (badge-maker 6.0.0 and badgen 3.3.2, default
// options) for the same texts; ours come within 6 % of each.
TEST(Widths, NearThePeers) {
  struct Case {
    int line;
    const char *label, *value;
    double flat, badgenFlat, forTheBadge, social;
  };
  const Case kCases[] = {
      {__LINE__, "build", "passing", 88, 88.6, 145, 93},
      {__LINE__, "license", "MIT", 78, 78.3, 124.5, 85},
      {__LINE__, "version", "v1.2.3", 96, 95.7, 146.25, 95},
      {__LINE__, "coverage", "93%", 96, 96.3, 142.75, 99},
      {__LINE__, "downloads", "1.2k/month", 144, 144, 212.75, 143},
      {__LINE__, "code style", "black", 104, 104.6, 165.75, 109},
      {__LINE__, "docs", "latest", 76, 75.5, 130.5, 81},
      {__LINE__, "python", "3.8 | 3.9 | 3.10", 146, 145, 201.5, 131},
      {__LINE__, "chat", "on discord", 100, 100.8, 165.5, 105},
      {__LINE__, "PRs", "welcome", 90, 88.5, 135.5, 93},
      {__LINE__, "tests", "1289 passed", 118, 116.9, 176, 119},
      {__LINE__, "platform", "linux | macos | windows", 202, 202.2, 300.75, 193},
      {__LINE__, "release", "v1.4.0", 94, 95.3, 145.25, 97},
      {__LINE__, "issues", "12 open", 98, 98.8, 150.25, 99},
      {__LINE__, "stars", "1.2k", 72, 71.5, 117.25, 73},
      {__LINE__, "continuous integration", "passing on all platforms", 276, 276.7, 415.5, 271},
      {__LINE__, "made with", "love", 100, 101.1, 153.25, 101},
      {__LINE__, "maintained", "yes", 100, 100.8, 150.25, 101},
  };
  const auto widthOf = [](const Case& c, const char* style) {
    return static_cast<double>(
        geometryOf(emblemwright::makeBadge({.label = c.label, .value = c.value, .style = style})).width);
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_NEAR(widthOf(c, "flat"), c.flat, 0.06 * c.flat);
    EXPECT_NEAR(widthOf(c, "flat"), c.badgenFlat, 0.06 * c.badgenFlat);
    EXPECT_NEAR(widthOf(c, "for-the-badge"), c.forTheBadge, 0.06 * c.forTheBadge);
    EXPECT_NEAR(widthOf(c, "social"), c.social, 0.06 * c.social);
  }
}

// Plastic draws its gloss: light at the top, dark at the bottom of each
// part, and every part clipped to the rounded outline, so that a dark page
// shows through at the corners.
TEST(Plastic, GlossAndCleanCorners) {
  const Badge badge = emblemwright::makeBadge(
      {.label = "build", .value = "ok", .style = "plastic", .label_color = "#555", .value_color = "#44bb00"});
  const FittedGeometry g = geometryOf(badge);
  const Image shown = rasterise(emblemwright::toSvg(badge, Revision::fitted), 1, kDarkPage);
  const unsigned x = static_cast<unsigned>(g.width - 3);  // in the value part, clear of its text
  const Rgb top = shown.at(x, 0), middle = shown.at(x, 10), bottom = shown.at(x, shown.height - 1);
  SCOPED_TRACE(testing::Message() << "top " << top << ", middle " << middle << ", bottom " << bottom);
  EXPECT_GT(top.r + top.g + top.b, middle.r + middle.g + middle.b + 60);
  EXPECT_LT(bottom.g, middle.g * 3 / 4);
  EXPECT_LT(bottom.g, 0xbb * 3 / 4);
  EXPECT_EQ(shown.at(0, 0), rgbOf(kDarkPage));
  EXPECT_EQ(shown.at(shown.width - 1, shown.height - 1), rgbOf(kDarkPage));
}

// A text colour left empty is drawn in white or #333, whichever reads
// better on the part: the drawn text's colour has the higher ratio.
TEST(Contrast, TextsAreDrawnInTheReadableColour) {
  for (const char* background : {"white", "yellow", "lightgrey", "green", "blue", "red", "black"}) {
    SCOPED_TRACE(background);
    const std::string fill = emblemwright::resolveColor(background).value();
    const Badge badge = emblemwright::makeBadge(
        {.label = "", .value = "MMMM", .style = "flat-square", .value_color = fill, .value_text_color = ""});
    const Image drawn = rasterise(emblemwright::toSvg(badge, Revision::fitted), 4, "white");
    const Rgb back = drawn.at(1, 1);
    // The text's own colour is where it differs most from the background.
    Rgb text = back;
    for (const Rgb& p : drawn.pixels) {
      if (distance(p, back) > distance(text, back)) text = p;
    }
    const std::string_view readable = emblemwright::readableTextOn(background);
    EXPECT_LE(distance(text, rgbOf(readable == "#fff" ? "#ffffff" : "#333333")), 12) << text;
    const auto rgb = [](const Rgb& p) { return static_cast<std::uint32_t>(p.r << 16 | p.g << 8 | p.b); };
    const double white = testsupport::contrastRatio(rgb(back), 0xffffff);
    const double dark = testsupport::contrastRatio(rgb(back), 0x333333);
    EXPECT_EQ(readable, white >= dark ? "#fff" : "#333") << "white " << white << ", #333 " << dark;
  }
}

// The logo is drawn 14 high, centred, after the style's margin: an SVG
// logo of one colour fills exactly its box.
TEST(Logo, DrawnInItsBox) {
  const std::string red =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill=\"#f00\" "
      "d=\"M0 0h24v24H0z\"/></svg>";
  for (const char* style : {"flat", "for-the-badge", "social"}) {
    SCOPED_TRACE(style);
    const Badge badge = emblemwright::makeBadge(
        {.label = "logo", .value = "ok", .style = style, .label_color = "#000", .image_data = red});
    const FittedGeometry g = geometryOf(badge);
    // At twice the size, so that the bubble's half units fall on pixels.
    const Image shown = rasterise(emblemwright::toSvg(badge, Revision::fitted), 2, "black");
    unsigned left = shown.width, right = 0, top = shown.height, bottom = 0;
    for (unsigned y = 0; y < shown.height; ++y) {
      for (unsigned x = 0; x < shown.width; ++x) {
        if (distance(shown.at(x, y), {255, 0, 0}) > 60) continue;
        left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y),
        bottom = std::max(bottom, y + 1);
      }
    }
    EXPECT_EQ(right - left, 28u);
    EXPECT_EQ(bottom - top, 28u);
    EXPECT_EQ(top, static_cast<unsigned>(g.height - 14));
    EXPECT_EQ(left, static_cast<unsigned>(g.logoX * 2 / 1000));
  }
}

std::vector<std::string> validityErrors(const std::string& svg) {
  TempDir dir;
  testsupport::writeFile(dir.file("badge.svg"), svg);
  const auto run = testsupport::runProgram(
      XMLLINT, {"--noout", "--nonet", "--dtdvalidfpi", "-//W3C//DTD SVG 1.1//EN", dir.file("badge.svg")},
      dir.path());
  std::vector<std::string> errors;
  for (std::size_t at = 0, end; at < run.err.size(); at = end + 1) {
    end = run.err.find('\n', at);
    if (end == std::string::npos) end = run.err.size();
    const std::string line = run.err.substr(at, end - at);
    if (line.find("error") != std::string::npos) errors.push_back(line);
  }
  if (run.status != 0 && errors.empty()) errors.push_back("xmllint: " + run.err);
  return errors;
}

// Valid against the W3C SVG 1.1 document type (through the catalog of
// Debian's w3c-sgml-lib), with every part a badge can have; with aria, the
// two attributes it adds are all that is not.
TEST(Svg11, ValidAgainstTheDocumentType) {
  const std::string svgLogo = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"/>";
  ASSERT_TRUE(validityErrors("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>").empty())
      << "the SVG 1.1 document type is not in the XML catalog: install w3c-sgml-lib (setup.sh does)";
  for (const char* style : {"flat", "flat-square", "plastic", "for-the-badge", "social"}) {
    SCOPED_TRACE(style);
    const BadgeOptions kBadges[] = {
        {.label = "build", .value = "passing", .style = style},
        {.label = "R&D <1>", .value = "\"q\" 'a'", .style = style, .title = "a & b"},
        {.label = "", .value = "value only", .style = style},
        {.label = "label only", .value = "", .style = style},
        {.label = "logo", .value = "png", .style = style, .image_path = kIcon},
        {.label = "logo", .value = "svg", .style = style, .image_data = svgLogo},
        {.label = "link", .value = "whole", .style = style, .links = {"https://example.org/?a=1&b=2"}},
        {.label = "link", .value = "both", .style = style, .links = {"/label", "/value"}},
        {.label = "shadow", .value = "both", .style = style, .label_shadow = true, .value_shadow = true},
    };
    for (const BadgeOptions& options : kBadges) {
      SCOPED_TRACE(options.label + ": " + options.value);
      const std::string svg = emblemwright::toSvg(emblemwright::makeBadge(options), Revision::fitted);
      EXPECT_TRUE(validityErrors(svg).empty()) << validityErrors(svg).front() << "\n" << svg;
      BadgeOptions aria = options;
      aria.aria = true;
      const std::vector<std::string> errors = validityErrors(
          emblemwright::toSvg(emblemwright::makeBadge(aria), Revision::fitted));
      ASSERT_EQ(errors.size(), 2u);
      EXPECT_NE(errors[0].find("attribute role of element svg"), std::string::npos) << errors[0];
      EXPECT_NE(errors[1].find("attribute aria-label of element svg"), std::string::npos) << errors[1];
    }
  }
}

// Headless Chromium drawing an HTML page, as a screenshot, or the page's
// DOM after its scripts ran.
class Chromium {
 public:
  Image screenshot(const std::string& html, int width, int height) {
    testsupport::writeFile(dir_.file("page.html"), html);
    const auto run = runWith({"--force-device-scale-factor=1", "--hide-scrollbars",
                              "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                              "--screenshot=" + dir_.file("shot.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    return readPng(dir_.file("shot.png"));
  }
  std::string domAfterScripts(const std::string& html) {
    testsupport::writeFile(dir_.file("page.html"), html);
    const auto run = runWith({"--dump-dom"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

 private:
  TempDir dir_;
  int profiles_ = 0;

  testsupport::RunResult runWith(std::vector<std::string> extra) {
    std::vector<std::string> args = {"60",
                                     CHROMIUM,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + dir_.file("profile" + std::to_string(profiles_++))};
    // Chromium's sandbox cannot start for root; as anyone else it stays on.
    if (::geteuid() == 0) args.insert(args.begin() + 3, "--no-sandbox");
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("file://" + dir_.file("page.html"));
    return testsupport::runProgram(TIMEOUT, args, dir_.path());
  }
};

// A page of inline badges, one per row of 40 pixels.
std::string pageOf(const std::vector<std::string>& badges) {
  std::string html = "<!doctype html><html><body style=\"margin:0;background:#ffffff\">";
  for (const std::string& badge : badges) html += "<div style=\"height:40px\">" + badge + "</div>";
  return html + "</body></html>";
}

// Badges inlined in one page share nothing: flat, plastic and for-the-badge
// together are each drawn exactly as alone. With one id suffix forced on
// all three, the page does differ (so the comparison can see a collision).
TEST(Chromium, InlineBadgesAreEachDrawnAsAlone) {
  const auto badges = [](const std::string& suffix) {
    std::vector<std::string> svgs;
    for (const char* style : {"flat", "plastic", "for-the-badge"}) {
      svgs.push_back(emblemwright::toSvg(emblemwright::makeBadge({.label = "build",
                                                                  .value = "passing",
                                                                  .style = style,
                                                                  .label_color = "#555",
                                                                  .value_color = "#4c1",
                                                                  .label_text_color = "#fff",
                                                                  .value_text_color = "#fff",
                                                                  .label_shadow = true,
                                                                  .dx = 1,
                                                                  .dy = 1,
                                                                  .id_suffix = suffix}),
                                         Revision::fitted));
    }
    return svgs;
  };
  Chromium chromium;
  const auto rowsDiffer = [](const Image& a, const Image& b, unsigned row) {
    int differing = 0;
    for (unsigned y = row * 40; y < row * 40 + 40; ++y) {
      for (unsigned x = 0; x < a.width; ++x) differing += distance(a.at(x, y), b.at(x, y)) > 24;
    }
    return differing;
  };
  for (const bool collide : {false, true}) {
    SCOPED_TRACE(collide ? "one suffix for all" : "suffixes of their own");
    const std::vector<std::string> svgs = badges(collide ? "same" : "");
    const Image together = chromium.screenshot(pageOf(svgs), 400, 200);
    ASSERT_EQ(together.width, 400u) << "no screenshot";
    int differing = 0;
    for (unsigned row = 0; row < svgs.size(); ++row) {
      std::vector<std::string> alone(svgs.size(), "");
      alone[row] = svgs[row];
      const Image single = chromium.screenshot(pageOf(alone), 400, 200);
      ASSERT_EQ(single.width, 400u) << "no screenshot";
      differing += rowsDiffer(together, single, row);
    }
    if (collide) {
      EXPECT_GT(differing, 50) << "ids that collide went unseen";
    } else {
      EXPECT_EQ(differing, 0);
    }
  }
}

// One link covers the badge, two cover the label and the value, as the
// browser finds them under the pointer.
TEST(Chromium, LinksCoverTheirParts) {
  struct Case {
    int line;
    const char* style;
    std::vector<std::string> links;
    const char *label, *value;  // the link found over each part's middle
  };
  const Case kCases[] = {
      {__LINE__,
       "flat",
       {"https://example.org/whole?a=1&b=2"},
       "https://example.org/whole?a=1&b=2",
       "https://example.org/whole?a=1&b=2"},
      {__LINE__,
       "flat",
       {"https://example.org/l", "https://example.org/v"},
       "https://example.org/l",
       "https://example.org/v"},
      {__LINE__,
       "social",
       {"https://example.org/l", "https://example.org/v"},
       "https://example.org/l",
       "https://example.org/v"},
      {__LINE__, "for-the-badge", {"", "https://example.org/v"}, "none", "https://example.org/v"},
  };
  Chromium chromium;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Badge badge = emblemwright::makeBadge(
        {.label = "build", .value = "passing", .style = c.style, .links = c.links});
    const FittedGeometry g = geometryOf(badge);
    const auto middle = [](const FittedPart& part) { return std::to_string(part.x + part.width / 2); };
    const std::string script =
        "<script>const at = (x) => { const e = document.elementFromPoint(x, " + std::to_string(g.height / 2) +
        "); const a = e && e.closest('a'); return a ? a.getAttribute('xlink:href') : 'none'; };"
        "document.getElementById('out').textContent = at(" +
        middle(g.label) + ") + ' ' + at(" + middle(g.value) + ");</script>";
    const std::string dom = chromium.domAfterScripts("<!doctype html><html><body style=\"margin:0\"><div>" +
                                                     emblemwright::toSvg(badge, Revision::fitted) +
                                                     "</div><p id=\"out\"></p>" + script + "</body></html>");
    const std::size_t out = dom.find("<p id=\"out\">");
    ASSERT_NE(out, std::string::npos) << dom;
    std::string found = dom.substr(out + 12, dom.find("</p>", out) - out - 12);
    for (std::size_t amp; (amp = found.find("&amp;")) != std::string::npos;) found.replace(amp, 5, "&");
    EXPECT_EQ(found, std::string(c.label) + " " + c.value);
  }
}

}  // namespace
