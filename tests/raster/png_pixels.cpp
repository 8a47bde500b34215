// libpng's simplified reading interface: any PNG in, 8-bit RGBA out.
#include "png_pixels.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace rastertest {

std::uint8_t Pixels::overBlack(int x, int y, int channel) const {
  // Widening before the multiplication keeps a large index from overflowing int. With a width of
  // 10, pixel (3, 2) starts at (2 * 10 + 3) * 4 = 92. The range is not checked, so x and y must
  // lie inside the picture.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                         4;
  // The division rounds down: a channel of 200 at opacity 128 gives 25600 / 255 = 100.
  return static_cast<std::uint8_t>(rgba[at + static_cast<std::size_t>(channel)] * rgba[at + 3] / 255);
}

Pixels decodePng(std::string_view png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Pixels pixels;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << "libpng cannot read the PNG: " << image.message;
    return pixels;
  }
  // Must come between the two reads: the first fills in the file's own format, and PNG_IMAGE_SIZE
  // works out the buffer from the one set here.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "libpng cannot decode the PNG: " << image.message;
    png_image_free(&image);
    return pixels;
  }
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  pixels.rgba = std::move(rgba);
  return pixels;
}

std::vector<std::string> chunkTypes(std::string_view png) {
  std::vector<std::string> types;
  std::size_t at = 8;  // past the signature
  while (at + 8 <= png.size()) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
    };
    const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    types.emplace_back(png.substr(at + 4, 4));
    // Length, type and checksum take 4 bytes each besides the data: IHDR at 8 with 13 data bytes
    // puts the next chunk at 33.
    at += 12 + static_cast<std::size_t>(length);
  }
  return types;
}

}  // namespace rastertest
