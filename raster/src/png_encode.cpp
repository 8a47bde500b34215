// Why a PNG writer of our own over libdeflate rather than libpng's: a
// badge's flat colours compress best in unfiltered rows, and there
// libdeflate's fastest level both takes about a third of the time of
// libpng's fastest setting (zlib level 3) and makes a smaller file (3.3
// against 3.5 KB for "build: passing" at scale 2). libpng's writer also
// sets up a new zlib state per picture; here each thread keeps one
// compressor and one row buffer. The file itself is three chunks.
#include "png_encode.hpp"

#include <libdeflate.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "emblemwright/failure/failure.hpp"

namespace emblemwright::raster::internal {
namespace {

// libdeflate's fastest level: on badge pictures its files are no larger
// than zlib's at level 3.
constexpr int kLevel = 1;

// A thread keeps a row buffer this large between pictures; a larger
// picture's is given back, so that one big PNG does not hold a service
// thread's memory.
constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// One per thread: libdeflate's compressor may not be used by two threads
// at once, and making it anew costs more than compressing a badge.
struct Encoder {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
  std::vector<std::uint8_t> rows;  // each row its filter byte, then RGBA
  Encoder() = default;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() { libdeflate_free_compressor(compressor); }
};

void putBigEndian(char* out, std::uint32_t value) {
  out[0] = static_cast<char>(value >> 24);
  out[1] = static_cast<char>(value >> 16);
  out[2] = static_cast<char>(value >> 8);
  out[3] = static_cast<char>(value);
}

// Closes the chunk whose type starts at `type` and whose data runs
// `length` bytes after it: its length before the type, its CRC after.
void sealChunk(std::string& png, std::size_t type, std::uint32_t length) {
  putBigEndian(png.data() + type - 4, length);
  const std::uint32_t crc = libdeflate_crc32(0, png.data() + type, std::size_t{4} + length);
  putBigEndian(png.data() + type + 4 + length, crc);
}

// cairo keeps a pixel as one native 32-bit word, alpha in the top byte and
// colours multiplied by it; a PNG stores them unmultiplied, rounded the way
// cairo rounds, so that a picture reads back as cairo would have written it.
// Each row gets filter type 0 (none): a badge's runs of one colour repeat
// as they are.
void unfilteredRows(cairo_surface_t* surface, int width, int height, std::vector<std::uint8_t>& rows) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  rows.resize((static_cast<std::size_t>(width) * 4 + 1) * static_cast<std::size_t>(height));
  std::uint8_t* out = rows.data();
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    *out++ = 0;
    for (int x = 0; x < width; ++x, out += 4) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
      const std::uint32_t alpha = pixel >> 24;
      std::uint32_t red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
      if (alpha == 0) {
        red = green = blue = 0;
      } else if (alpha != 255) {
        red = (red * 255 + alpha / 2) / alpha;
        green = (green * 255 + alpha / 2) / alpha;
        blue = (blue * 255 + alpha / 2) / alpha;
      }
      out[0] = static_cast<std::uint8_t>(red);
      out[1] = static_cast<std::uint8_t>(green);
      out[2] = static_cast<std::uint8_t>(blue);
      out[3] = static_cast<std::uint8_t>(alpha);
    }
  }
}

}  // namespace

std::string encodePng(cairo_surface_t* surface) {
  thread_local Encoder encoder;
  if (!encoder.compressor) throw std::bad_alloc();
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  unfilteredRows(surface, width, height, encoder.rows);

  // Signature, IHDR (13 bytes of data), IDAT (its data compressed in
  // place), IEND; a chunk's length, type and CRC are 12 bytes.
  constexpr std::size_t kHeader = 8 + 12 + 13;
  const std::size_t bound = libdeflate_zlib_compress_bound(encoder.compressor, encoder.rows.size());
  std::string png(kHeader + 12 + bound + 12, '\0');
  std::memcpy(png.data(), kSignature.data(), kSignature.size());

  constexpr std::size_t kIhdr = 12;  // where IHDR's type starts
  std::memcpy(png.data() + kIhdr, "IHDR", 4);
  putBigEndian(png.data() + kIhdr + 4, static_cast<std::uint32_t>(width));
  putBigEndian(png.data() + kIhdr + 8, static_cast<std::uint32_t>(height));
  png[kIhdr + 12] = 8;  // bits per channel
  png[kIhdr + 13] = 6;  // RGBA; compression, filter method and interlace stay 0
  sealChunk(png, kIhdr, 13);

  constexpr std::size_t kIdat = kHeader + 4;
  std::memcpy(png.data() + kIdat, "IDAT", 4);
  const std::size_t compressed = libdeflate_zlib_compress(encoder.compressor, encoder.rows.data(),
                                                          encoder.rows.size(), png.data() + kIdat + 4, bound);
  if (encoder.rows.capacity() > kKeptBytes) std::vector<std::uint8_t>().swap(encoder.rows);
  if (compressed == 0)
    throw failure::IOError("libdeflate cannot compress the PNG's pixels", FAILURE_SITE("toPng"));
  // A badge's picture is far below PNG's 2 GiB chunk limit (kMaxPixels).
  sealChunk(png, kIdat, static_cast<std::uint32_t>(compressed));

  const std::size_t iend = kIdat + 4 + compressed + 4 + 4;
  std::memcpy(png.data() + iend, "IEND", 4);
  sealChunk(png, iend, 0);
  png.resize(iend + 4 + 4);
  return png;
}

}  // namespace emblemwright::raster::internal
