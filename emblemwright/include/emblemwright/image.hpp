// Logos as the fitted layout embeds them: what a file's bytes are (PNG,
// SVG, JPEG, GIF or WebP, told by their content, never by a name), and
// their natural size.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "emblemwright/export.hpp"

namespace emblemwright {

enum class ImageKind : std::uint8_t { png, svg, jpeg, gif, webp };

struct ImageInfo {
  ImageKind kind;
  std::string_view mediaType;  // "image/png", "image/svg+xml", ...; a literal
  std::int64_t width, height;  // the natural size in pixels; 0: unknown
};

// Whether a logo of this kind is drawn from pixels, so that no colour can
// be asked of it.
constexpr bool isRaster(ImageKind kind) noexcept { return kind != ImageKind::svg; }

// What the bytes are, by their content: a PNG with its IHDR, a GIF with its
// screen size, a JPEG with a frame header before its scan, a WebP with its
// VP8, VP8L or VP8X header, or an SVG document that is safe to draw inside
// a badge: well-formed XML whose root is svg, with no DOCTYPE declarations,
// no script, event handler or foreignObject, and no reference to anything
// but a #fragment or a data: URI. The size of an SVG comes from its width
// and height, or its viewBox, rounded to whole pixels; a raster's is never
// 0. Nothing when the bytes are none of these (a header cut short counts as
// none).
EMBLEMWRIGHT_API std::optional<ImageInfo> describeImage(std::string_view bytes) noexcept;

}  // namespace emblemwright
