// Base64 text (RFC 4648, standard alphabet, '=' padding) of arbitrary bytes.
// It runs over whole icon files, so the output is allocated once at its
// exact size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "emblemwright/svgtext/export.hpp"

namespace svgtext {

// The base64 text of `bytes`. After every complete line of `lineLength`
// output characters that is followed by more output, `separator` is
// inserted; an empty separator gives one unbroken run, whatever the line
// length. Raises ValueError (procname "encode") for a line length of 0 with
// a separator: there is no line to put it after.
SVGTEXT_API std::string encode(std::string_view bytes, std::size_t lineLength, std::string_view separator);

// The size of the unbroken base64 text of `byteCount` bytes: 4 characters
// per started group of 3.
// @pre byteCount <= SIZE_MAX / 4 * 3
constexpr std::size_t encodedSize(std::size_t byteCount) noexcept {
  return byteCount / 3 * 4 + (byteCount % 3 != 0 ? 4 : 0);
}

// Writes the unbroken base64 text of `bytes` at `out` and returns its end,
// `out + encodedSize(bytes.size())`. A text made in pieces equals the text
// of the whole when every piece but the last is a multiple of 3 bytes.
SVGTEXT_API char* writeEncoded(char* out, std::string_view bytes) noexcept;

// Appends the unbroken base64 text of `bytes` to `out`, growing it once:
// the icon's data URI is built this way without a second copy of the text.
SVGTEXT_API void addEncoded(std::string& out, std::string_view bytes);

// The bytes whose base64 text is `text` (the standard alphabet; the '='
// padding may be left out, as data URIs often do), or nothing when `text`
// holds any other character, misplaced padding or a lone final character.
SVGTEXT_API std::optional<std::string> decode(std::string_view text);

}  // namespace svgtext
