// Logo bytes told apart by their content: real files of each format, their
// headers cut short, things that are no image, the safe-SVG check, the
// natural size of an SVG, and single-colour SVGs drawn in another colour.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "emblemwright/svgtext/base64.hpp"
#include "files.hpp"
#include "image.hpp"
#include "support/expect_failure.hpp"
#include "svg_cases.hpp"

namespace {

using emblemwright::ImageInfo;
using emblemwright::ImageKind;
using emblemwright::internal::describeImage;
using emblemwright::internal::recolouredSvg;
using emblemwright::internal::whatIsFound;

// Returns the bytes of the fixture, not its path, because the tests below cut them short, encode
// them or pass them on in memory.
std::string fixture(const std::string& name) {
  return testsupport::readFile(std::string(EMBLEMWRIGHT_FIXTURES) + "/images/" + name);
}

// One row of the table that two tests share. `line` holds the `__LINE__` of the row, and
// `SCOPED_TRACE` prints it, so that a failure inside a loop points at the row and not just at the
// loop.
struct RealFile {
  int line;
  const char* name;
  ImageKind kind;
  std::string_view mediaType;
};

// Several encodings of one format stand side by side because their headers differ: baseline and
// progressive JPEG, for example, announce their size under different markers. There is no size
// column: the first test expects 6 by 4 of each row, so a new file has to have that size too.
constexpr RealFile kRealFiles[] = {
    {__LINE__, "logo_6x4.png", ImageKind::png, "image/png"},
    {__LINE__, "logo_6x4.gif", ImageKind::gif, "image/gif"},
    {__LINE__, "logo_6x4.jpg", ImageKind::jpeg, "image/jpeg"},
    {__LINE__, "logo_6x4_progressive.jpg", ImageKind::jpeg, "image/jpeg"},
    {__LINE__, "logo_6x4_lossy.webp", ImageKind::webp, "image/webp"},
    {__LINE__, "logo_6x4_lossless.webp", ImageKind::webp, "image/webp"},
    {__LINE__, "logo_6x4_alpha.webp", ImageKind::webp, "image/webp"},
};

TEST(DescribeImage, RealFilesOfEachFormat) {
  for (const RealFile& c : kRealFiles) {
    SCOPED_TRACE(c.line);
    const std::optional<ImageInfo> info = describeImage(fixture(c.name));
    // ASSERT and not EXPECT, since the lines after it dereference `info` and must not run when it
    // is empty.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->mediaType, c.mediaType);
    // The two sides differ on purpose-built files like these, so a reader that swapped width and
    // height would be caught here.
    EXPECT_EQ(info->width, 6);
    EXPECT_EQ(info->height, 4);
    EXPECT_TRUE(emblemwright::isRaster(info->kind));
  }
}

// Every prefix of a real file is refused until its header is whole, and
// described like the whole file from there on; a bare signature is
// refused and named as the format cut short.
TEST(DescribeImage, HeadersCutShortAreRefused) {
  for (const RealFile& c : kRealFiles) {
    SCOPED_TRACE(c.line);
    const std::string bytes = fixture(c.name);
    const std::optional<ImageInfo> whole = describeImage(bytes);
    ASSERT_TRUE(whole.has_value());
    // Starts one past the longest prefix, so the refusal check below holds for each `n` until a
    // prefix is accepted. After that it stays at the smallest accepted length, and a later refusal
    // fails, since `n` is then the larger number.
    std::size_t firstAccepted = bytes.size() + 1;
    // Runs from the empty prefix up to and including the whole file. The last round is known to be
    // accepted, as `whole` was, so `firstAccepted` ends as a real length.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
      const std::optional<ImageInfo> prefix = describeImage(std::string_view(bytes).substr(0, n));
      if (prefix.has_value()) {
        firstAccepted = std::min(firstAccepted, n);
        EXPECT_EQ(prefix->kind, whole->kind) << n;
        EXPECT_EQ(prefix->width, whole->width) << n;
        EXPECT_EQ(prefix->height, whole->height) << n;
      } else {
        EXPECT_LT(n, firstAccepted) << "refused again after being accepted at " << firstAccepted;
        // The longest signature is that of WebP: `RIFF`, four size bytes and `WEBP`, 12 bytes in
        // all. A shorter prefix may not yet show which format it belongs to, so its description is
        // left open.
        if (n >= 12) {
          EXPECT_NE(whatIsFound(bytes.substr(0, n)).find("truncated"), std::string::npos) << n;
        }
      }
    }
    // Guards against accepting a file on its signature alone: the size has to have been read too,
    // and in each format that takes more than 12 bytes.
    EXPECT_GT(firstAccepted, 12u);
  }
}

// Builds a PNG up to the end of its first chunk, 33 bytes: 8 of signature, 4 of length, 4 of chunk
// name, 13 of data and 4 where the checksum belongs. `CRC!` is no real checksum, and a row below
// still expects such a header to be accepted, so these tests rely on the checksum not being
// verified.
std::string pngHeader(std::uint32_t width, std::uint32_t height, std::string_view chunk = "IHDR") {
  std::string b = "\x89PNG\r\n\x1a\n";
  // Appends to `b` with the highest byte first, as PNG stores its numbers: 6 becomes 00 00 00 06.
  const auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
  };
  // The length counts the chunk's data alone, not its name or checksum: 4 bytes of width, 4 of
  // height and the 5 single bytes below make 13.
  be32(13);
  b += chunk;
  be32(width);
  be32(height);
  // The explicit length 5 keeps the three zero bytes; without it the string would end after
  // `\x06`. The values mean 8 bits a channel, RGBA, and the standard compression, filter and no
  // interlacing.
  b += std::string("\x08\x06\x00\x00\x00", 5) + "CRC!";
  return b;
}

// Puts the start-of-image marker before the given segments. Nothing closes the image, because the
// size is found in the frame header and a test needs no picture data after it.
std::string jpegWith(std::string_view segments) { return std::string("\xFF\xD8", 2) + std::string(segments); }

// Headers made by hand for what real encoders do not write.
TEST(DescribeImage, HeaderEdges) {
  // `kind` is also the expected verdict: empty means refused, and then `found` is compared and the
  // two sizes are not.
  struct Case {
    int line;
    std::string bytes;
    std::optional<ImageKind> kind;
    std::int64_t width, height;
    std::string_view found;  // when refused
  };
  // A complete baseline frame header of 13 bytes. Its length field says 11, as it counts itself
  // but not the two marker bytes. Height comes before width, 00 03 and then 00 05, so the rows
  // that use it expect 5 by 3.
  const std::string sof = std::string("\xFF\xC0\x00\x0B\x08\x00\x03\x00\x05\x01\x01\x11\x00", 13);
  // The PNG rows sit on both sides of the largest size the format allows, 0x7FFFFFFF. A JPEG
  // segment of length 0 is broken, since the length includes its own two bytes, while one of
  // length 256 merely claims more than the data holds, so it counts as truncated. GIF sizes are
  // stored low byte first: 02 00 01 00 is 2 by 1. `RIFF` alone does not make a WebP, as the WAVE
  // row shows.
  const Case kCases[] = {
      {__LINE__, pngHeader(1, 0x7FFFFFFF), ImageKind::png, 1, 0x7FFFFFFF, ""},
      {__LINE__, pngHeader(0, 4), std::nullopt, 0, 0, "a PNG with an impossible size"},
      {__LINE__, pngHeader(0x80000000u, 4), std::nullopt, 0, 0, "a PNG with an impossible size"},
      {__LINE__, pngHeader(6, 4, "IDAT"), std::nullopt, 0, 0, "a PNG without its IHDR header"},
      // APP0 and a comment before the frame header; fill bytes before a marker.
      {__LINE__, jpegWith(std::string("\xFF\xE0\x00\x04JF\xFF\xFF\xFE\x00\x03x", 12) + sof), ImageKind::jpeg,
       5, 3, ""},
      // SOF2 (progressive) counts; DHT (C4) does not.
      {__LINE__, jpegWith(std::string("\xFF\xC4\x00\x02", 4) + "\xFF\xC2" + sof.substr(2)), ImageKind::jpeg,
       5, 3, ""},
      {__LINE__, jpegWith("\xFF\xDA\x00\x02"), std::nullopt, 0, 0, "a JPEG without a frame header"},
      {__LINE__, jpegWith(std::string("\xFF\xC0\x00\x0B\x08\x00\x00\x00\x05\x01\x01", 11)), std::nullopt, 0,
       0, "a JPEG whose size is not in its header"},
      {__LINE__, jpegWith(std::string("\xFF\xE0\x00\x00", 4)), std::nullopt, 0, 0,
       "a JPEG with a broken segment"},
      {__LINE__, jpegWith(std::string("\xFF\xE0\x01\x00", 4) + sof), std::nullopt, 0, 0, "a truncated JPEG"},
      {__LINE__, std::string("GIF87a\x02\x00\x01\x00\x00\x00\x00", 13), ImageKind::gif, 2, 1, ""},
      {__LINE__, std::string("GIF89a\x00\x00\x01\x00\x00\x00\x00", 13), std::nullopt, 0, 0,
       "a GIF with an impossible size"},
      {__LINE__, std::string("RIFF\x00\x00\x00\x00WEBPVP8Z\x00\x00\x00\x00", 20), std::nullopt, 0, 0,
       "a WebP without a VP8, VP8L or VP8X header"},
      {__LINE__, std::string("RIFF\x00\x00\x00\x00WAVEfmt ", 16), std::nullopt, 0, 0, "binary data"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::optional<ImageInfo> info = describeImage(c.bytes);
    // Once this holds, `info` and `c.kind` are either both set or both empty, which makes
    // `*c.kind` valid in the branch below.
    ASSERT_EQ(info.has_value(), c.kind.has_value());
    if (info) {
      EXPECT_EQ(info->kind, *c.kind);
      EXPECT_EQ(info->width, c.width);
      EXPECT_EQ(info->height, c.height);
    } else {
      EXPECT_EQ(whatIsFound(c.bytes), c.found);
    }
  }
}

TEST(DescribeImage, WhatIsFoundInsteadOfAnImage) {
  struct Case {
    int line;
    std::string_view bytes;
    std::string_view found;
  };
  // Text is told from binary data by whether it is valid UTF-8 without stray control bytes: C3 A9
  // is one character, but C3 28 is a lead byte with no continuation. The ELF literal is split in
  // two because a hex escape takes in each hex digit that follows, and `E` is one.
  const Case kCases[] = {
      {__LINE__, "", "nothing"},
      {__LINE__, "hello\n", "text"},
      {__LINE__, "  {\"label\": \"build\"}\n", "text"},
      {__LINE__, "caf\xC3\xA9 \xE2\x98\xBA", "text"},
      {__LINE__, std::string_view("\x00\x01\x02\x03", 4), "binary data"},
      {__LINE__, "\xC3\x28", "binary data"},
      {__LINE__, "\xFF\xFE<\0s\0", "UTF-16 text"},
      {__LINE__, "%PDF-1.7\n", "a PDF document"},
      {__LINE__, "PK\x03\x04zip", "a ZIP archive"},
      {__LINE__, "\x1F\x8B\x08", "gzip data"},
      {__LINE__, "BM\x36\x00", "a BMP image, which logos cannot be"},
      {__LINE__, std::string_view("\0\0\1\0\1\0", 6), "an ICO image, which logos cannot be"},
      {__LINE__,
       "\x7F"
       "ELF\x02\x01",
       "a program"},
      {__LINE__, "\n  <!doctype html>\n<html lang=en><title>x</title>", "HTML"},
      {__LINE__, "<svg><g></svg>",
       "an SVG document that is not well-formed XML: an end tag that does not match `svg` (line 1)"},
      {__LINE__, "<svg \x1B]0;x\x07/>",
       "an SVG document that is not well-formed XML: a character XML forbids (line 1)"},
      {__LINE__, "<svg a=\"\x1B\"/>",
       "an SVG document that is not well-formed XML: a character XML forbids (line 1)"},
      {__LINE__, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><svg/>",
       "an SVG document that is not well-formed XML: an encoding other than UTF-8, US-ASCII or ISO-8859-1 "
       "`Shift_JIS` (line 1)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Both functions are asked about the same bytes: one gives only the verdict, the other the
    // words for the error message, and they must not disagree.
    EXPECT_FALSE(describeImage(c.bytes).has_value());
    EXPECT_EQ(whatIsFound(c.bytes), c.found);
  }
}

// Runs the checker over the table that is also given to xmllint. An empty `found` marks a document
// to accept; otherwise it is the exact description of the refusal, which may concern content and
// not only syntax.
TEST(DescribeImage, SvgVerdicts) {
  for (const imagetest::SvgCase& c : imagetest::kSvgCases) {
    SCOPED_TRACE(c.line);
    const std::optional<ImageInfo> info = describeImage(c.svg);
    if (c.found.empty()) {
      ASSERT_TRUE(info.has_value()) << whatIsFound(c.svg);
      EXPECT_EQ(info->kind, ImageKind::svg);
      EXPECT_EQ(info->mediaType, "image/svg+xml");
      EXPECT_FALSE(emblemwright::isRaster(info->kind));
    } else {
      EXPECT_FALSE(info.has_value());
      EXPECT_EQ(whatIsFound(c.svg), c.found);
    }
  }
}

// Deep nesting is refused where the renderer's parser would stop, and
// without recursion, so no depth can exhaust the stack.
TEST(DescribeImage, NestingDepth) {
  // `depth` counts the root, so both loops start at 1: a depth of 3 gives
  // `<svg><g><g></g></g></svg>`.
  const auto nested = [](std::size_t depth) {
    std::string svg = "<svg>";
    for (std::size_t i = 1; i < depth; ++i) svg += "<g>";
    for (std::size_t i = 1; i < depth; ++i) svg += "</g>";
    return svg + "</svg>";
  };
  // 256 levels, the root and 255 groups, are the most that is accepted; one more is refused. The
  // limit is tested from both sides so that it cannot drift by one.
  EXPECT_TRUE(describeImage(nested(256)).has_value());
  EXPECT_EQ(whatIsFound(nested(257)),
            "an SVG document that is not well-formed XML: elements nested more than 256 deep (line 1)");
  // Not nested elements but a million opening brackets. Only the refusal matters here, not its
  // wording, and that a long broken input is got through at all.
  EXPECT_FALSE(describeImage(std::string(1'000'000, '<')).has_value());
}

TEST(DescribeImage, SvgNaturalSize) {
  struct Case {
    int line;
    std::string_view attributes;
    std::int64_t width, height;
  };
  // A missing side follows from the viewBox ratio: width 12 with a box of 48 by 16 gives 12 * 16 /
  // 48 = 4. Units are turned into pixels at 96 to the inch, so 3pt is 3 * 96 / 72 = 4. Results are
  // rounded, 2.4 to 2, but not below 1, so 0.4 gives 1. A percentage counts as no size, and when
  // both sides are given the viewBox has no say.
  const Case kCases[] = {
      {__LINE__, "width=\"10\" height=\"5\"", 10, 5},
      {__LINE__, "width=\" 10px \" height=\"2.4\"", 10, 2},
      {__LINE__, "viewBox=\"0 0 24 24\"", 24, 24},
      {__LINE__, "viewBox=\"0,0,48,16\" width=\"12\"", 12, 4},
      {__LINE__, "height=\"8\" viewBox=\"-5 -5 30 10\"", 24, 8},
      {__LINE__, "width=\"100%\" viewBox=\"0 0 3 2\"", 3, 2},
      {__LINE__, "width=\"1in\" height=\"0.5in\"", 96, 48},
      {__LINE__, "width=\"3pt\" height=\"1pc\"", 4, 16},
      {__LINE__, "width=\"1e1\" height=\"+2E0\"", 10, 2},
      {__LINE__, "width=\"0.4\" height=\"0.4\"", 1, 1},
      {__LINE__, "width=\"2em\" height=\"1em\"", 0, 0},
      {__LINE__, "", 0, 0},
      {__LINE__, "viewBox=\"0 0 0 10\"", 0, 0},
      {__LINE__, "viewBox=\"0 0 10\"", 0, 0},
      {__LINE__, "width=\"-5\" height=\"5\"", 0, 0},
      {__LINE__, "width=\"5\" height=\"5\" viewBox=\"0 0 100 1\"", 5, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::optional<ImageInfo> info = describeImage("<svg " + std::string(c.attributes) + "/>");
    // A size that cannot be worked out is no reason to refuse the logo: those rows expect an
    // accepted SVG with 0 by 0.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
  }
}

// A macro and not a constant, because adjacent string literals are joined at compile time and the
// rows paste it into the middle of theirs.
#define SVG_NS "xmlns=\"http://www.w3.org/2000/svg\""

TEST(RecolouredSvg, OneColourLogosTakeTheAskedColour) {
  struct Case {
    int line;
    std::string_view svg, colour, expected;
  };
  // The comparison is exact, so the place of new attributes counts: right after `<svg`, the
  // namespace before the fill. Colours are compared by value, so `#000`, `black` and `#000000` are
  // one. A shape with no fill is painted black, which is why a lone red stroke makes two colours
  // and is kept, while the same under `fill="none"` is recoloured.
  const Case kCases[] = {
      // A named icon: no fill anywhere, so the root gets one.
      {__LINE__,
       "<svg role=\"img\" viewBox=\"0 0 24 24\" " SVG_NS "><title>X</title><path d=\"M0 0h24z\"/></svg>",
       "#fff",
       "<svg fill=\"#fff\" role=\"img\" viewBox=\"0 0 24 24\" " SVG_NS
       "><title>X</title><path d=\"M0 0h24z\"/></svg>"},
      // No colour asked: only the namespace is declared, where it lacks.
      {__LINE__, "<svg viewBox=\"0 0 1 1\"><path d=\"M0 0h1z\"/></svg>", "",
       "<svg " SVG_NS " viewBox=\"0 0 1 1\"><path d=\"M0 0h1z\"/></svg>"},
      {__LINE__, "<svg><path/></svg>", "red", "<svg " SVG_NS " fill=\"red\"><path/></svg>"},
      // One colour written three ways, in attributes and style.
      {__LINE__,
       "<svg " SVG_NS "><path fill=\"#000\"/><path style=\"fill: black;opacity:.5\"/>"
       "<path fill=\"#000000\" stroke=\"#000\"/></svg>",
       "#4c1",
       "<svg fill=\"#4c1\" " SVG_NS "><path fill=\"#4c1\"/><path style=\"fill: #4c1;opacity:.5\"/>"
       "<path fill=\"#4c1\" stroke=\"#4c1\"/></svg>"},
      // Outlines only: the stroke is the one colour.
      {__LINE__,
       "<svg " SVG_NS "><g fill=\"none\"><path stroke=\"#333\"/><circle stroke=\"#333333\"/></g></svg>",
       "teal",
       "<svg fill=\"teal\" " SVG_NS
       "><g fill=\"none\"><path stroke=\"teal\"/><circle stroke=\"teal\"/></g></svg>"},
      // The root's own fill is replaced, not doubled.
      {__LINE__, "<svg fill=\"#123\" " SVG_NS "><path/></svg>", "#abcdef",
       "<svg fill=\"#abcdef\" " SVG_NS "><path/></svg>"},
      {__LINE__, "<svg " SVG_NS "><style>.a{fill:#231f20}</style><path class=\"a\"/></svg>", "#e05d44",
       "<svg fill=\"#e05d44\" " SVG_NS "><style>.a{fill:#e05d44}</style><path class=\"a\"/></svg>"},
      {__LINE__, "<svg " SVG_NS "><path style=\"fill: #000 !important\"/></svg>", "rgb(1,2,3)",
       "<svg fill=\"rgb(1,2,3)\" " SVG_NS "><path style=\"fill: rgb(1,2,3) !important\"/></svg>"},
      {__LINE__, "<svg " SVG_NS "><path fill=\"currentColor\"/></svg>", "#fff",
       "<svg fill=\"#fff\" " SVG_NS "><path fill=\"#fff\"/></svg>"},
      // Several colours, or colours no paint names: kept.
      {__LINE__, "<svg " SVG_NS "><path fill=\"#f00\"/><path fill=\"#00f\"/></svg>", "#fff",
       "<svg " SVG_NS "><path fill=\"#f00\"/><path fill=\"#00f\"/></svg>"},
      {__LINE__, "<svg " SVG_NS "><path stroke=\"#f00\"/></svg>", "#fff",
       "<svg " SVG_NS "><path stroke=\"#f00\"/></svg>"},  // red outline around a black fill
      {__LINE__, "<svg " SVG_NS "><linearGradient id=\"g\"/><path fill=\"url(#g)\"/></svg>", "#fff",
       "<svg " SVG_NS "><linearGradient id=\"g\"/><path fill=\"url(#g)\"/></svg>"},
      {__LINE__, "<svg " SVG_NS "><image href=\"data:image/png;base64,AA==\"/></svg>", "#fff",
       "<svg " SVG_NS "><image href=\"data:image/png;base64,AA==\"/></svg>"},
      // Not an SVG the checker accepts: unchanged.
      {__LINE__, "<svg><script/></svg>", "#fff", "<svg><script/></svg>"},
      {__LINE__, "\x89PNG\r\n\x1a\n", "#fff", "\x89PNG\r\n\x1a\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string out = recolouredSvg(c.svg, c.colour);
    EXPECT_EQ(out, c.expected);
    // Recolouring must not turn an accepted logo into a refused one. Rows whose input is refused
    // already are left out, as they come back unchanged.
    if (describeImage(c.svg)) {
      EXPECT_TRUE(describeImage(out).has_value()) << whatIsFound(out);
    }
  }
}

TEST(RecolouredSvg, RefusesAColourThatCouldBreakOutOfItsAttribute) {
  // The quote would end the attribute, and the rest would become markup of its own.
  testsupport::expectFailure([] { (void)recolouredSvg("<svg/>", "red\"/><script>"); }, "ValueError",
                             "invalid logo colour `red\"/><script>`", "recolouredSvg");
  // Here `;` and `}` would end a declaration and its rule inside a style sheet, where the colour
  // is also written. The message has to show the escape byte as the four characters `\x1b`, so
  // that printing it does not drive the terminal.
  testsupport::expectFailure([] { (void)recolouredSvg("<svg/>", "red;}\x1b[2J"); }, "ValueError",
                             "invalid logo colour `red;}\\x1b[2J`", "recolouredSvg");
}

std::string base64(std::string_view bytes) { return svgtext::encode(bytes, 76, ""); }

TEST(DecodeImageUri, GivesTheImageItHolds) {
  const std::string png = fixture("logo_6x4.png");
  const std::string jpeg = fixture("logo_6x4.jpg");
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2 1\"/>";
  struct Case {
    int line;
    std::string uri;
    std::string bytes;
  };
  // Scheme, type and `BASE64` are matched without regard to case, `image/jpg` passes for JPEG, and
  // a parameter may stand before `base64`. Without `base64` the data is percent-decoded, with hex
  // digits in either case, so `%3Csvg%2F%3e` gives `<svg/>`; characters that are not escaped are
  // taken as they are.
  const Case kCases[] = {
      {__LINE__, "data:image/png;base64," + base64(png), png},
      {__LINE__, "DATA:IMAGE/PNG;BASE64," + base64(png), png},
      {__LINE__, "data:image/jpeg;base64," + base64(jpeg), jpeg},
      {__LINE__, "data:image/jpg;base64," + base64(jpeg), jpeg},
      {__LINE__, "data:image/svg+xml;base64," + base64(svg), svg},
      {__LINE__, "data:image/svg+xml;charset=utf-8;base64," + base64(svg), svg},
      {__LINE__, "data:image/svg+xml,%3Csvg%2F%3e", "<svg/>"},
      {__LINE__, "data:image/svg+xml;utf8,<svg viewBox='0 0 1 1'/>", "<svg viewBox='0 0 1 1'/>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(emblemwright::decodeImageUri(c.uri), c.bytes);
  }
}

TEST(DecodeImageUri, RefusesWhatIsNotAnImageOfItsType) {
  const std::string png = fixture("logo_6x4.png");
  struct Case {
    int line;
    std::string uri;
    std::size_t limit;
    std::string message;
  };
  // The declared type is held against what the bytes turn out to be, so a real PNG labelled GIF is
  // refused. The rows of `@` show the order of checks: 4000 of them are not valid base64, yet the
  // error is about size, because 4000 characters could stand for 3000 bytes. Escaped text takes at
  // most three characters a byte, so 3003 cannot fit into 1000 bytes.
  const Case kCases[] = {
      {__LINE__, "data:text/html,<b>x</b>", 1000, "the logo's data URI does not start with `data:image/`"},
      {__LINE__, "image/png;base64,AAAA", 1000, "the logo's data URI does not start with `data:image/`"},
      {__LINE__, "data:image/png;base64", 1000, "the logo's data URI has no `,` before its data"},
      {__LINE__, "data:image/png;base64,iVBO@@@@", 1000, "the logo's data URI has broken base64 text"},
      {__LINE__, "data:image/svg+xml,%3Csvg%2", 1000, "the logo's data URI has a broken % escape"},
      {__LINE__, "data:image/svg+xml,%zzsvg", 1000, "the logo's data URI has a broken % escape"},
      {__LINE__, "data:image/png;base64," + base64("hello"), 1000,
       "the logo's data URI is not an image (found text)"},
      {__LINE__, "data:image/png;base64," + base64("<svg/>"), 1000,
       "the logo's data URI says `image/png` but holds image/svg+xml"},
      {__LINE__, "data:image/gif;base64," + base64(png), 1000,
       "the logo's data URI says `image/gif` but holds image/png"},
      {__LINE__, "data:image/svg+xml,<svg><script/></svg>", 1000,
       "the logo's data URI is not an image (found an SVG document with a <script> element (line 1))"},
      // The limit is exact, and a text far too long is refused undecoded.
      {__LINE__, "data:image/png;base64," + base64(png), png.size() - 1,
       "the logo's data URI holds more than " + std::to_string(png.size() - 1) + " bytes"},
      {__LINE__, "data:image/png;base64," + std::string(4000, '@'), 1000,
       "the logo's data URI holds more than 1000 bytes"},
      {__LINE__, "data:image/svg+xml," + std::string(3003, '@'), 1000,
       "the logo's data URI holds more than 1000 bytes"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    testsupport::expectFailure([&] { (void)emblemwright::decodeImageUri(c.uri, c.limit); }, "ValueError",
                               c.message, "decodeImageUri");
  }
  // The other side of the exact limit: the PNG refused above at one byte less is accepted when the
  // limit equals its size.
  EXPECT_EQ(emblemwright::decodeImageUri("data:image/png;base64," + base64(png), png.size()), png);
}

}  // namespace
