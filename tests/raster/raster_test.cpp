// The PNG drawing as a user meets it: the gallery of everyday badges drawn
// in every style and read back from the pixels, the picture's size, the
// documents it refuses, the same bytes every time and from every thread,
// and the same pixels as rsvg-convert draws from the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "emblemwright/badge.hpp"
#include "emblemwright/raster/raster.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/styles.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "expect_failure.hpp"
#include "files.hpp"
#include "fitted_badge.hpp"
#include "fitted_geometry.hpp"
#include "fitted_texts.hpp"
#include "png_pixels.hpp"
#include "run_program.hpp"
#include "xml_reader.hpp"

namespace {

using emblemwright::raster::toPng;
using testsupport::Picture;

// A pixel that changes by more than this (the sum over its channels, of
// 255 each) when a text is left out is that text's ink.
constexpr int kInk = 96;

// The picture in PNG bytes, read by libpng rather than by the cairo and
// libpng code that wrote them; a failed test when it cannot be read.
Picture decoded(std::string_view png) {
  Picture picture = testsupport::decodePng(png);
  EXPECT_FALSE(picture.pixels.empty()) << "libpng cannot read the PNG";
  return picture;
}

std::int64_t widthOf(const Picture& p) { return p.width; }
std::int64_t heightOf(const Picture& p) { return p.height; }

bool samePixels(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height &&
         std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end(),
                    [](const testsupport::Rgba& x, const testsupport::Rgba& y) {
                      return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
                    });
}

// The chunk types of a PNG file in order ("IHDR", "IDAT", ..., "IEND").
std::vector<std::string> chunkTypes(std::string_view png) {
  std::vector<std::string> types;
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
  };
  for (std::size_t at = 8; at + 8 <= png.size();) {  // past the signature
    const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    types.emplace_back(png.substr(at + 4, 4));
    at += 12 + static_cast<std::size_t>(length);
  }
  return types;
}

struct GalleryBadge {
  int line;
  std::string_view name;
  std::string label;
  std::string value;
  bool icon = false;
  std::optional<std::int64_t> fontSize{};
  std::optional<std::int64_t> width{};
};

// Everyday badges, and the texts that are hard to fit: long ones, capitals
// that kern, non-Latin scripts, white space, other sizes and a chosen width.
const GalleryBadge kGallery[] = {
    {__LINE__, "build", "build", "passing"},
    {__LINE__, "license", "license", "MIT"},
    {__LINE__, "version", "version", "v1.2.3"},
    {__LINE__, "coverage", "coverage", "93%"},
    {__LINE__, "downloads", "downloads", "1.2k/month"},
    {__LINE__, "long_both", "continuous integration", "passing on all platforms"},
    {__LINE__, "empty_label", "", "passing"},
    {__LINE__, "empty_value", "build", ""},
    {__LINE__, "icon", "icon", "ok", true},
    {__LINE__, "utf8", "caf\xC3\xA9", "na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 \xE2\x9C\x93"},
    {__LINE__, "greek_cyrillic", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
     "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
    {__LINE__, "rtl", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA"},
    {__LINE__, "arabic", "\xD8\xA7\xD9\x84\xD8\xAD\xD8\xA7\xD9\x84\xD8\xA9",
     "\xD9\x86\xD8\xA7\xD8\xAC\xD8\xAD"},
    {__LINE__, "capitals", "AVATAR", "WAVE Type"},
    {__LINE__, "white_space", "  spaced\tout ", " 1  2\n3 "},
    {__LINE__, "chosen_width", "build", "passing", false, std::nullopt, 160},
    {__LINE__, "size9", "build", "passing", false, 9},
    {__LINE__, "size13", "coverage", "93%", false, 13},
    {__LINE__, "size16", "downloads", "1.2k/month", false, 16},
};

// Red label text on black, green value text on blue, so that the two
// texts' pixels tell themselves apart from the boxes and from each other.
emblemwright::Badge galleryBadge(const GalleryBadge& g, std::string_view style) {
  return emblemwright::makeBadge({.label = g.label,
                                  .value = g.value,
                                  .style = std::string(style),
                                  .label_color = "#000000",
                                  .value_color = "#0000ff",
                                  .label_text_color = "#ff0000",
                                  .value_text_color = "#00ff00",
                                  .font_size = g.fontSize,
                                  .width = g.width,
                                  .image_path = g.icon ? EMBLEMWRIGHT_FIXTURES "/icon.png" : ""});
}

// Where the icon ends in user units, 0 without one: its pixels are neither text.
double iconEnd(const std::string& svg) {
  // The fitted layout writes empty elements as `<tag .../>`.
  const xmlread::Result doc = xmlread::read(svg, "/>");
  EXPECT_TRUE(doc.ok) << doc.error;
  double end = 0;
  const auto visit = [&](const auto& self, const xmlread::Node& node) -> void {
    if (!node.isText && node.text == "image") {
      double x = 0, width = 0;
      for (const auto& [name, value] : node.attributes) {
        if (name == "x") x = std::stod(value);
        if (name == "width") width = std::stod(value);
      }
      end = std::max(end, x + width);
    }
    for (const xmlread::Node& child : node.children) self(self, child);
  };
  visit(visit, doc.root);
  return end;
}

struct Ink {
  int first = -1;  // the leftmost and rightmost column with a glyph pixel
  int last = -1;
};

// The columns where `drawn` differs from `base` at `from` and right of it:
// the ink of the text that `base` was drawn without.
Ink inkBetween(const Picture& base, const Picture& drawn, int from) {
  Ink ink;
  for (int y = 0; y < static_cast<int>(drawn.height); ++y) {
    for (int x = from; x < static_cast<int>(drawn.width); ++x) {
      const testsupport::Rgba& a = base.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
      const testsupport::Rgba& b = drawn.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
      const int difference = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
      if (difference <= kInk) continue;
      if (ink.first < 0 || x < ink.first) ink.first = x;
      ink.last = std::max(ink.last, x);
    }
  }
  return ink;
}

// The sizes the fitted layout draws `badge` with.
emblemwright::internal::FittedGeometry fittedGeometryOf(const emblemwright::Badge& badge) {
  return emblemwright::internal::readFitted(*badge, [](const emblemwright::internal::FittedBadge& fitted) {
    return emblemwright::internal::fittedGeometry(fitted);
  });
}

std::string styleTrace(std::string_view style, int scale) {
  return "style " + std::string(style) + ", scale " + std::to_string(scale);
}

// Every style the library names is drawn here: a new style in that list
// is in the gallery without a change to this test.
TEST(RasterGallery, EachTextStaysInsideItsPartInEveryStyle) {
  for (const emblemwright::StyleName& style : emblemwright::kStyleNames) {
    for (const int scale : {1, 2, 3}) {
      SCOPED_TRACE(styleTrace(style.name, scale));
      for (const GalleryBadge& g : kGallery) {
        SCOPED_TRACE(testing::Message() << "line " << g.line << ": " << g.name);
        const emblemwright::Badge badge = galleryBadge(g, style.name);
        const std::string svg = emblemwright::toSvg(badge, emblemwright::Revision::fitted);
        const auto geometry = fittedGeometryOf(badge);
        const Picture p = decoded(toPng(svg, scale));
        ASSERT_EQ(widthOf(p), geometry.width * scale);
        ASSERT_EQ(heightOf(p), geometry.height * scale);

        const int from = static_cast<int>(iconEnd(svg) * scale);
        // A badge with no value is the label part alone.
        const int edge = static_cast<int>((geometry.value.drawn ? geometry.value.x : geometry.width) * scale);
        // Each text's ink is what drawing without it changes, in whatever
        // colours the style gives it.
        const auto without = [&](std::int64_t anchor) {
          return decoded(toPng(testsupport::withoutTextsAt(svg, anchor), scale));
        };
        const Ink label = inkBetween(without(geometry.label.textX), p, from);
        const Ink value = inkBetween(without(geometry.value.textX), p, from);
        EXPECT_EQ(label.first >= 0, !g.label.empty()) << "label pixels drawn";
        EXPECT_EQ(value.first >= 0, !g.value.empty()) << "value pixels drawn";
        // A text cut off by an edge leaves glyph pixels in the unit next
        // to it; a text that fits keeps its padding there.
        if (label.first >= 0) {
          EXPECT_GE(label.first, std::max(from, scale)) << "the label reaches the badge's left edge";
          EXPECT_LT(label.last, edge - scale) << "the label reaches into the value part at x " << edge;
        }
        if (value.first >= 0) {
          EXPECT_GE(value.first, edge + scale) << "the value starts left of its part at x " << edge;
          EXPECT_LT(value.last, static_cast<int>(p.width) - scale)
              << "the value reaches the badge's right edge";
        }
      }
    }
  }
}

TEST(RasterSize, IsTheDocumentsSizeTimesTheScale) {
  struct Case {
    int line;
    std::string_view size;  // the root's width and height attributes
    int scale;
    int width, height;
  };
  const Case kCases[] = {
      {__LINE__, R"(width="88" height="20")", 1, 88, 20},
      {__LINE__, R"(width="88" height="20")", 2, 176, 40},
      {__LINE__, R"(width="88" height="20")", 3, 264, 60},
      {__LINE__, R"(width="88" height="20")", 8, 704, 160},
      // A fraction of a pixel is a whole pixel, partly covered.
      {__LINE__, R"(width="10.5" height="3")", 2, 21, 6},
      {__LINE__, R"(width="10.25" height="3.5")", 1, 11, 4},
      // Absolute units other than pixels, at 96 pixels an inch.
      {__LINE__, R"(width="12pt" height="1in")", 1, 16, 96},
      {__LINE__, R"(width="4095" height="20")", 8, 32760, 160},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(c.size) +
                            "><rect width=\"100%\" height=\"100%\" fill=\"#4c1\"/></svg>";
    const Picture p = decoded(toPng(svg, c.scale));
    EXPECT_EQ(widthOf(p), c.width);
    EXPECT_EQ(heightOf(p), c.height);
  }
  for (int scale = emblemwright::raster::kMinScale; scale <= emblemwright::raster::kMaxScale; ++scale) {
    SCOPED_TRACE(scale);
    const emblemwright::Badge badge = galleryBadge(kGallery[0], "flat");
    const auto geometry = fittedGeometryOf(badge);
    const Picture p = decoded(toPng(emblemwright::toSvg(badge, emblemwright::Revision::fitted), scale));
    EXPECT_EQ(widthOf(p), geometry.width * scale);
    EXPECT_EQ(heightOf(p), geometry.height * scale);
  }
}

TEST(RasterRefusal, NamesWhatIsWrongInOneLine) {
  const std::string svgStart = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  struct Case {
    int line;
    std::string document;
    int scale;
    std::string_view type;
    std::string_view message;  // the whole message, or its start for librsvg's own words
    bool whole;
  };
  const Case kCases[] = {
      {__LINE__, svgStart + "width=\"8\" height=\"2\"/>", 0, "ValueError", "a PNG scale of 0 is outside 1-8",
       true},
      {__LINE__, svgStart + "width=\"8\" height=\"2\"/>", 9, "ValueError", "a PNG scale of 9 is outside 1-8",
       true},
      {__LINE__, svgStart + "width=\"8\" height=\"2\"/>", -2, "ValueError",
       "a PNG scale of -2 is outside 1-8", true},
      {__LINE__, "", 2, "ValueError", "librsvg cannot read the document: ", false},
      {__LINE__, "not a document", 2, "ValueError", "librsvg cannot read the document: ", false},
      {__LINE__, svgStart + "width=\"8\" height=\"2\">\n<rect>\n</svg>", 2, "ValueError",
       "librsvg cannot read the document: ", false},
      {__LINE__, svgStart + "width=\"100%\" height=\"20\"/>", 2, "ValueError",
       "the document gives no width and height in absolute units", true},
      {__LINE__, svgStart + "viewBox=\"0 0 8 2\"/>", 2, "ValueError",
       "the document gives no width and height in absolute units", true},
      {__LINE__, svgStart + "width=\"0\" height=\"20\"/>", 2, "ValueError",
       "the document's picture has no pixels", true},
      {__LINE__, svgStart + "width=\"5000\" height=\"20\"/>", 8, "ValueError",
       "a PNG of 40000x160 pixels is more than 32767 on a side", true},
      {__LINE__, svgStart + "width=\"20\" height=\"40000\"/>", 1, "ValueError",
       "a PNG of 20x40000 pixels is more than 32767 on a side", true},
      {__LINE__, svgStart + "width=\"4097\" height=\"4096\"/>", 1, "ValueError",
       "a PNG of 4097x4096 pixels is more than 16777216 pixels", true},
      {__LINE__, svgStart + "width=\"1024\" height=\"512\"/>", 8, "ValueError",
       "a PNG of 8192x4096 pixels is more than 16777216 pixels", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    if (c.whole) {
      testsupport::expectFailure([&] { (void)toPng(c.document, c.scale); }, c.type, c.message, "toPng");
      continue;
    }
    try {
      (void)toPng(c.document, c.scale);
      ADD_FAILURE() << "nothing raised";
    } catch (const failure::Failure& f) {
      EXPECT_EQ(f.name(), c.type);
      EXPECT_EQ(f.site().procname, "toPng");
      EXPECT_EQ(f.message().rfind(c.message, 0), 0u) << f.message();
      EXPECT_GT(f.message().size(), c.message.size()) << "librsvg's reason is missing";
      EXPECT_EQ(f.message().find_first_of("\r\n"), std::string::npos) << f.message();
    }
  }
}

std::string galleryPng(const GalleryBadge& g, std::string_view style, int scale) {
  return toPng(emblemwright::toSvg(galleryBadge(g, style), emblemwright::Revision::fitted), scale);
}

TEST(RasterBytes, AreTheSameEveryTimeAndCarryNoMetadata) {
  for (const GalleryBadge& g : kGallery) {
    SCOPED_TRACE(g.line);
    const std::string first = galleryPng(g, "plastic", 2);
    EXPECT_TRUE(galleryPng(g, "plastic", 2) == first) << "the second PNG differs from the first";
    // No time or text that could change between runs or tell of the machine.
    for (const std::string& chunk : chunkTypes(first)) {
      for (const std::string_view metadata : {"tIME", "tEXt", "zTXt", "iTXt", "eXIf"})
        EXPECT_NE(chunk, metadata);
    }
  }
}

// A thread keeps its compressor and row memory from picture to picture,
// and gives back the memory of a picture far larger than a badge's.
TEST(RasterBytes, AreTheSameAfterAFarLargerPictureOnTheSameThread) {
  const GalleryBadge& g = kGallery[1];
  const std::string before = galleryPng(g, "flat", 2);
  const Picture large = decoded(toPng(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4095" height="20"><rect width="100%" height="100%" fill="#4c1"/></svg>)",
      8));
  EXPECT_EQ(widthOf(large), 32760);
  EXPECT_TRUE(galleryPng(g, "flat", 2) == before) << "the PNG differs after a larger one";
}

// The service draws on several threads at once.
TEST(RasterBytes, AreTheSameFromConcurrentThreads) {
  std::vector<std::string> expected;
  for (const GalleryBadge& g : kGallery) expected.push_back(galleryPng(g, "flat", 2));
  constexpr int kThreads = 8;
  std::vector<std::vector<std::string>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int round = 0; round < 3; ++round) {
        for (const GalleryBadge& g : kGallery)
          drawn[static_cast<std::size_t>(t)].push_back(galleryPng(g, "flat", 2));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < drawn[static_cast<std::size_t>(t)].size(); ++i) {
      EXPECT_TRUE(drawn[static_cast<std::size_t>(t)][i] == expected[i % expected.size()])
          << "thread " << t << ", picture " << i << " differs from the one drawn alone";
    }
  }
}

// The badge's width was measured in DejaVu Sans, so whatever family the
// document asks for, the PNG is drawn in it. fonts-dejavu-core installs
// DejaVu Sans Mono and DejaVu Serif too, so a family that picked them
// would change the pixels.
TEST(RasterFont, EveryFamilyIsDrawnInDejaVuSans) {
  const auto drawnIn = [](std::string_view font) {
    emblemwright::Badge badge = galleryBadge(kGallery[4], "flat");
    badge->font = std::string(font);
    return toPng(emblemwright::toSvg(badge, emblemwright::Revision::fitted), 2);
  };
  const std::string dejaVuSans = drawnIn("DejaVu Sans");
  const std::string_view kFamilies[] = {
      "monospace",      "DejaVu Sans Mono",        "serif", "DejaVu Serif", "Verdana,Geneva",
      "no such family", emblemwright::kDefaultFont};
  for (const std::string_view font : kFamilies) {
    SCOPED_TRACE(font);
    EXPECT_TRUE(drawnIn(font) == dejaVuSans) << "drawn in another font than DejaVu Sans";
  }
}

// A document is drawn from memory alone: an image it names by a file or
// another URL is not read (the service draws documents from requests),
// while the same image inline as a data: URL is.
TEST(RasterImages, OnlyDataUrlsAreLoaded) {
  const std::string icon = testsupport::readFile(EMBLEMWRIGHT_FIXTURES "/icon.png");
  const auto drawnWith = [](const std::string& href) {
    return decoded(
        toPng("<svg xmlns=\"http://www.w3.org/2000/svg\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
              "<image width=\"16\" height=\"16\" xlink:href=\"" +
                  href + "\"/></svg>",
              1));
  };
  const auto opaquePixels = [](const Picture& p) {
    return std::count_if(p.pixels.begin(), p.pixels.end(),
                         [](const testsupport::Rgba& c) { return c.a != 0; });
  };
  EXPECT_GT(opaquePixels(drawnWith("data:image/png;base64," + svgtext::encode(icon, 76, ""))), 0);
  const std::string kElsewhere[] = {"file://" EMBLEMWRIGHT_FIXTURES "/icon.png",
                                    EMBLEMWRIGHT_FIXTURES "/icon.png", "icon.png",
                                    "http://127.0.0.1:9/icon.png"};
  for (const std::string& href : kElsewhere) {
    SCOPED_TRACE(href);
    EXPECT_EQ(opaquePixels(drawnWith(href)), 0);
  }
}

// Drawn from the same file by rsvg-convert, the command people pipe badges
// through, the picture has the same pixels: the PNG is the SVG as drawn.
// Each badge in one style and at one scale, taking turns through both, so
// that every pair is met without a process for each.
TEST(RasterPixels, AreThoseRsvgConvertDraws) {
  testsupport::TempDir dir;
  const std::string_view kStyles[] = {"flat", "flat-square", "plastic"};
  for (std::size_t i = 0; i < std::size(kGallery); ++i) {
    const GalleryBadge& g = kGallery[i];
    const std::string_view style = kStyles[i % std::size(kStyles)];
    const int scale = 1 + static_cast<int>(i / std::size(kStyles) % 3);
    SCOPED_TRACE(testing::Message() << "line " << g.line << ", " << styleTrace(style, scale));
    const std::string svg = emblemwright::toSvg(galleryBadge(g, style), emblemwright::Revision::fitted);
    testsupport::writeFile(dir.file("badge.svg"), svg);
    const testsupport::RunResult run = testsupport::runProgram(
        RSVG_CONVERT, {"-z", std::to_string(scale), "-o", dir.file("badge.png"), dir.file("badge.svg")},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture theirs = testsupport::readPng(dir.file("badge.png"));
    const Picture ours = decoded(toPng(svg, scale));
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    EXPECT_TRUE(samePixels(ours, theirs)) << "the pixels differ";
  }
}

}  // namespace
