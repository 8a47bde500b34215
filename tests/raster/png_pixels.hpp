// A PNG file's pixels as the tests read them, decoded by libpng rather than
// by the cairo that wrote them, and the names of its chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rastertest {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel, not premultiplied

  // The pixel at (x, y) laid over black: its colour channels times its
  // opacity, the way the gallery's pictures are read.
  std::uint8_t red(int x, int y) const { return overBlack(x, y, 0); }
  std::uint8_t green(int x, int y) const { return overBlack(x, y, 1); }
  std::uint8_t overBlack(int x, int y, int channel) const;
};

// The decoded picture; a failed test and an empty picture if libpng
// refuses the bytes.
Pixels decodePng(std::string_view png);

// The chunk types of a PNG file in order ("IHDR", "IDAT", ..., "IEND").
std::vector<std::string> chunkTypes(std::string_view png);

}  // namespace rastertest
