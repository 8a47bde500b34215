// PNG reading through libpng's simplified API.
#include "png_pixels.hpp"

#include <png.h>

namespace testsupport {

namespace {

// The rest of a read begun on `image`, from a file or from memory.
Picture finishRead(png_image& image) {
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  Picture picture{image.width, image.height, {}};
  picture.pixels.reserve(bytes.size() / 4);
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
  }
  return picture;
}

}  // namespace

Picture readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return finishRead(image);
}

Picture decodePng(std::string_view png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  return finishRead(image);
}

}  // namespace testsupport
