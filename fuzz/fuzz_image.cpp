// Fuzz target: logo bytes as a file or a data: URI would bring them. Every
// input is described or refused without a crash, a hang or a read past its
// end; a refusal is worded on one line of printable ASCII; an accepted SVG
// stays accepted once recoloured (the colour and the namespace added must
// not break it), and a data: URI of accepted bytes gives them back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emblemwright/image.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "image.hpp"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_image: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<emblemwright::ImageInfo> info = emblemwright::describeImage(bytes);
  if (!info) {
    const std::string found = emblemwright::internal::whatIsFound(bytes);
    require(!found.empty(), "a refusal says nothing");
    for (const char c : found) require(c >= 0x20 && c < 0x7F, "a refusal is not one line of printable ASCII");
    return 0;
  }
  require(info->width >= 0 && info->height >= 0, "a negative size");
  if (info->kind == emblemwright::ImageKind::svg) {
    require(emblemwright::describeImage(emblemwright::internal::recolouredSvg(bytes, "#e05d44")).has_value(),
            "a recoloured SVG is refused");
  } else {
    require(info->width > 0 && info->height > 0, "a raster without a size");
  }
  const std::string uri = "data:" + std::string(info->mediaType) + ";base64," +
                          svgtext::encode(bytes, 76, "");
  require(emblemwright::decodeImageUri(uri, size) == bytes, "a data URI does not give its bytes back");
  return 0;
}
