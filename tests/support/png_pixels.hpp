// The pixels of a PNG file as a renderer wrote it, for tests that check
// what a picture shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<Rgba> pixels;  // row by row; empty when the file could not be read
  const Rgba& at(unsigned x, unsigned y) const { return pixels[std::size_t{y} * width + x]; }
};

// The picture in the PNG file at `path`, as 8-bit RGBA without
// premultiplied alpha.
Picture readPng(const std::string& path);

// The same for the bytes of a PNG file held in memory.
Picture decodePng(std::string_view png);

}  // namespace testsupport
