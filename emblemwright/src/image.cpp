// Telling logo bytes apart by their content: the magic numbers and headers
// of the four raster formats, the safe-SVG scanner for everything that
// looks like markup, and, for bytes that are none of these, a few words on
// what they are instead.
#include "image.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "ascii.hpp"
#include "xml_scan.hpp"

namespace emblemwright::internal {
namespace {

// How much of a document a message shows.
constexpr std::size_t kShownPart = 48;

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

std::uint32_t byteAt(std::string_view bytes, std::size_t at) noexcept {
  return static_cast<unsigned char>(bytes[at]);
}
std::uint32_t bigEndian16(std::string_view b, std::size_t at) noexcept {
  return byteAt(b, at) << 8 | byteAt(b, at + 1);
}
std::uint32_t bigEndian32(std::string_view b, std::size_t at) noexcept {
  return bigEndian16(b, at) << 16 | bigEndian16(b, at + 2);
}
std::uint32_t littleEndian16(std::string_view b, std::size_t at) noexcept {
  return byteAt(b, at) | byteAt(b, at + 1) << 8;
}
std::uint32_t littleEndian24(std::string_view b, std::size_t at) noexcept {
  return littleEndian16(b, at) | byteAt(b, at + 2) << 16;
}
std::uint32_t littleEndian32(std::string_view b, std::size_t at) noexcept {
  return littleEndian24(b, at) | byteAt(b, at + 3) << 24;
}

// A raster header read: the description, or why there is none.
struct Sniffed {
  std::optional<ImageInfo> info;
  std::string_view problem;  // "a truncated PNG", ...; empty with info
  bool recognised = false;   // the bytes start as this format does
};

Sniffed found(ImageKind kind, std::string_view mediaType, std::uint32_t width, std::uint32_t height) {
  return {ImageInfo{kind, mediaType, width, height}, {}, true};
}
Sniffed broken(std::string_view problem) { return {std::nullopt, problem, true}; }

// Signature, then the IHDR chunk (length 13) with width and height, which
// must be 1 to 2^31 - 1.
Sniffed sniffPng(std::string_view b) {
  if (!b.starts_with(kPngSignature)) return {};
  if (b.size() < 33) return broken("a truncated PNG");
  if (bigEndian32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return broken("a PNG without its IHDR header");
  const std::uint32_t width = bigEndian32(b, 16), height = bigEndian32(b, 20);
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    return broken("a PNG with an impossible size");
  }
  return found(ImageKind::png, "image/png", width, height);
}

// Header and logical screen descriptor.
Sniffed sniffGif(std::string_view b) {
  if (!b.starts_with("GIF87a") && !b.starts_with("GIF89a")) return {};
  if (b.size() < 13) return broken("a truncated GIF");
  const std::uint32_t width = littleEndian16(b, 6), height = littleEndian16(b, 8);
  if (width == 0 || height == 0) return broken("a GIF with an impossible size");
  return found(ImageKind::gif, "image/gif", width, height);
}

// The segments up to the first frame header (SOF0 to SOF15 less DHT, JPG
// and DAC), which comes before any scan.
Sniffed sniffJpeg(std::string_view b) {
  if (!b.starts_with("\xFF\xD8\xFF")) return {};
  std::size_t at = 2;
  for (;;) {
    if (at >= b.size()) return broken("a truncated JPEG");
    if (byteAt(b, at) != 0xFF) return broken("a JPEG with a broken segment");
    while (at < b.size() && byteAt(b, at) == 0xFF) ++at;  // fill bytes
    if (at >= b.size()) return broken("a truncated JPEG");
    const std::uint32_t marker = byteAt(b, at++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return broken("a JPEG without a frame header");
    if (at + 2 > b.size()) return broken("a truncated JPEG");
    const std::uint32_t length = bigEndian16(b, at);
    if (length < 2) return broken("a JPEG with a broken segment");
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 7 > b.size()) return broken("a truncated JPEG");
      const std::uint32_t height = bigEndian16(b, at + 3), width = bigEndian16(b, at + 5);
      // A height of 0 is given later, in a DNL segment.
      if (width == 0 || height == 0) return broken("a JPEG whose size is not in its header");
      return found(ImageKind::jpeg, "image/jpeg", width, height);
    }
    at += length;
  }
}

// RIFF container, WEBP form, and the first chunk: lossy (VP8), lossless
// (VP8L) or extended (VP8X).
Sniffed sniffWebp(std::string_view b) {
  if (b.size() < 12 || !b.starts_with("RIFF") || b.substr(8, 4) != "WEBP") return {};
  if (b.size() < 20) return broken("a truncated WebP");
  const std::string_view chunk = b.substr(12, 4);
  constexpr std::size_t kData = 20;
  if (chunk == "VP8 ") {
    if (b.size() < kData + 10) return broken("a truncated WebP");
    if (b.substr(kData + 3, 3) != "\x9D\x01\x2A") return broken("a WebP with a broken VP8 header");
    const std::uint32_t width = littleEndian16(b, kData + 6) & 0x3FFF,
                        height = littleEndian16(b, kData + 8) & 0x3FFF;
    if (width == 0 || height == 0) return broken("a WebP with an impossible size");
    return found(ImageKind::webp, "image/webp", width, height);
  }
  if (chunk == "VP8L") {
    if (b.size() < kData + 5) return broken("a truncated WebP");
    if (byteAt(b, kData) != 0x2F) return broken("a WebP with a broken VP8L header");
    const std::uint32_t bits = littleEndian32(b, kData + 1);
    return found(ImageKind::webp, "image/webp", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8X") {
    if (b.size() < kData + 10) return broken("a truncated WebP");
    return found(ImageKind::webp, "image/webp", littleEndian24(b, kData + 4) + 1,
                 littleEndian24(b, kData + 7) + 1);
  }
  return broken("a WebP without a VP8, VP8L or VP8X header");
}

Sniffed sniffRaster(std::string_view bytes) {
  for (Sniffed (*sniff)(std::string_view) : {sniffPng, sniffGif, sniffJpeg, sniffWebp}) {
    Sniffed s = sniff(bytes);
    if (s.recognised) return s;
  }
  return {};
}

// A number as SVG writes one ("12", "-1.5e2", ".5"), from the front of
// `text`, which loses it.
std::optional<double> takeNumber(std::string_view& text) noexcept {
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// A length in pixels: a number with no unit or an absolute one. Relative
// units and percentages say nothing about the logo itself.
std::optional<double> pixels(std::string_view text) noexcept {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  const std::optional<double> number = takeNumber(text);
  if (!number || *number <= 0) return std::nullopt;
  struct Unit {
    std::string_view name;
    double pixels;
  };
  constexpr Unit kUnits[] = {{"", 1},    {"px", 1},         {"pt", 4.0 / 3},  {"pc", 16},
                             {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4}};
  for (const Unit& unit : kUnits) {
    if (text == unit.name) return *number * unit.pixels;
  }
  return std::nullopt;
}

struct Box {
  double width, height;
};

// "min-x min-y width height", parted by white space and/or a comma.
std::optional<Box> viewBoxSize(std::string_view text) noexcept {
  double numbers[4];
  for (double& n : numbers) {
    while (!text.empty() && (isXmlSpace(text.front()) || text.front() == ',')) text.remove_prefix(1);
    const std::optional<double> number = takeNumber(text);
    if (!number) return std::nullopt;
    n = *number;
  }
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  if (!text.empty() || numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
  return Box{numbers[2], numbers[3]};
}

std::int64_t wholePixels(double size) noexcept {
  if (!(size > 0)) return 0;
  if (size >= 1e9) return 1'000'000'000;
  return std::max<std::int64_t>(1, std::llround(size));
}

// The natural size: width and height, the one missing taken from the
// viewBox's aspect, or the viewBox's own size.
ImageInfo svgInfo(const XmlVerdict& verdict) noexcept {
  const std::optional<double> width = pixels(verdict.width), height = pixels(verdict.height);
  const std::optional<Box> box = viewBoxSize(verdict.viewBox);
  double w = 0, h = 0;
  if (width && height) {
    w = *width, h = *height;
  } else if (box && width) {
    w = *width, h = *width * box->height / box->width;
  } else if (box && height) {
    w = *height * box->width / box->height, h = *height;
  } else if (box) {
    w = box->width, h = box->height;
  }
  return {ImageKind::svg, "image/svg+xml", wholePixels(w), wholePixels(h)};
}

}  // namespace

std::string shownInMessage(std::string_view part, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < part.size() && i < most; ++i) {
    const auto byte = static_cast<unsigned char>(part[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  if (part.size() > most) out += "...";
  return out;
}

namespace {

std::string markupFound(std::string_view bytes, const XmlVerdict& v) {
  const std::string_view root = v.rootName.substr(v.rootName.find(':') + 1);
  if (equalsNoCase(v.doctypeName, "html") || equalsNoCase(root, "html") || equalsNoCase(root, "head") ||
      equalsNoCase(root, "body")) {
    return "HTML";
  }
  if (v.fault == XmlFault::notSvg) {
    return "an XML document whose root is <" + shownInMessage(v.rootName, kShownPart) + ">";
  }
  const bool svg = root == "svg" || v.doctypeName == "svg" ||
                   (v.rootName.empty() && bytes.find("<svg") != std::string_view::npos);
  std::string out = svg ? "an SVG document " : "markup ";
  out += v.fault == XmlFault::unsafe ? "with " : "that is not well-formed XML: ";
  out += v.what;
  if (!v.detail.empty()) out += " `" + shownInMessage(v.detail, kShownPart) + "`";
  out += " (line " + std::to_string(lineOf(bytes, v.offset)) + ")";
  return out;
}

// Other formats people try, named so that the message says what to do.
std::string_view otherFormat(std::string_view b) noexcept {
  struct Magic {
    std::string_view start;
    std::string_view name;
  };
  constexpr Magic kOthers[] = {
      {"%PDF-", "a PDF document"},
      {"PK\x03\x04", "a ZIP archive"},
      {"\x1F\x8B", "gzip data"},
      {"BM", "a BMP image, which logos cannot be"},
      {std::string_view("\0\0\1\0", 4), "an ICO image, which logos cannot be"},
      {std::string_view("II*\0", 4), "a TIFF image, which logos cannot be"},
      {std::string_view("MM\0*", 4), "a TIFF image, which logos cannot be"},
      {"\x7F\x45LF", "a program"},
  };
  for (const Magic& m : kOthers) {
    if (b.starts_with(m.start)) return m.name;
  }
  if (b.size() >= 12 && b.substr(4, 4) == "ftyp") {
    return "an ISO media file (AVIF, HEIF or video), which logos cannot be";
  }
  return {};
}

}  // namespace

}  // namespace emblemwright::internal

namespace emblemwright {

std::optional<ImageInfo> describeImage(std::string_view bytes) noexcept {
  using namespace internal;
  const Sniffed raster = sniffRaster(bytes);
  if (raster.recognised) return raster.info;
  try {
    const XmlVerdict verdict = scanSvg(bytes, nullptr);
    if (verdict.fault != XmlFault::none) return std::nullopt;
    return svgInfo(verdict);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace emblemwright

namespace emblemwright::internal {

std::string whatIsFound(std::string_view bytes) {
  if (bytes.empty()) return "nothing";
  const Sniffed raster = sniffRaster(bytes);
  if (raster.recognised) return std::string(raster.info ? "an image" : raster.problem);
  if (const std::string_view other = otherFormat(bytes); !other.empty()) return std::string(other);
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  const XmlVerdict verdict = scanSvg(bytes, nullptr);
  // HTML is seldom XML; its start says what it is.
  if (startsNoCase(text, "<!doctype html") || startsNoCase(text, "<html")) return "HTML";
  if (text.starts_with('<')) {
    return verdict.fault == XmlFault::none ? "an image" : markupFound(bytes, verdict);
  }
  if (verdict.what == "UTF-16 text") return "UTF-16 text";
  // Text is what XML could hold: valid UTF-8 without control characters.
  if (verdict.what == "invalid UTF-8" || verdict.what == "a character XML forbids") return "binary data";
  return "text";
}

}  // namespace emblemwright::internal
