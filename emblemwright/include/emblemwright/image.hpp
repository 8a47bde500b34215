// Logos as the fitted layout embeds them: what a file's bytes are (PNG,
// SVG, JPEG, GIF or WebP, told by their content, never by a name), their
// natural size, and reading them from a file or a data: URI with a bound,
// so that a device or a pipe without end cannot fill the memory or a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// The most bytes a logo may have unless the caller allows more: 1 MiB.
inline constexpr std::size_t kDefaultImageLimit = std::size_t{1} << 20;

// The bytes of the logo file `path` (UTF-8), when they are an image that
// describeImage accepts and at most `limit` bytes long. Never more than
// limit + 1 bytes are read, so /dev/zero or a FIFO fed without end stops
// there; a regular file larger than the limit is not read at all. Call it
// before any output is touched: every check is done when it returns.
// Raises IOError "cannot open icon `PATH`: errno: N `text`" and "cannot
// read icon `PATH`: errno: N `text`"; ValueError "icon `PATH` is larger
// than LIMIT bytes" and "`PATH` is not an image (found WHAT)", WHAT saying
// what the bytes are instead ("text", "HTML", "a truncated PNG", "an SVG
// document with a <script> element (line 3)", ...). PATH is shown with
// any byte outside printable ASCII as \xNN; procname "readImage".
EMBLEMWRIGHT_API std::string readImage(std::string_view path, std::size_t limit = kDefaultImageLimit);

// The bytes of the image a `data:image/...` URI holds, base64
// (";base64,") or percent-encoded, when they are an image describeImage
// accepts, of the media type the URI names (image/jpg counts as
// image/jpeg), and at most `limit` bytes long.
// Raises ValueError (procname "decodeImageUri"): "the logo's data URI does
// not start with `data:image/`", "the logo's data URI has no `,` before its
// data", "the logo's data URI has broken base64 text" / "a broken %
// escape", "the logo's data URI holds more than LIMIT bytes", "the logo's
// data URI is not an image (found WHAT)", "the logo's data URI says
// `image/png` but holds image/svg+xml".
EMBLEMWRIGHT_API std::string decodeImageUri(std::string_view uri, std::size_t limit = kDefaultImageLimit);

}  // namespace emblemwright
