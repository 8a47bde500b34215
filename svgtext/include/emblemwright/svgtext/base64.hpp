// Base64 text (RFC 4648, standard alphabet, '=' padding) of arbitrary bytes.
// It runs over whole icon files, so the output is allocated once at its
// exact size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "emblemwright/svgtext/export.hpp"

namespace svgtext {

// The base64 text of `bytes`. After every complete line of `lineLength`
// output characters that is followed by more output, `separator` is
// inserted; an empty separator gives one unbroken run.
// @pre lineLength >= 1
SVGTEXT_API std::string encode(std::string_view bytes, std::size_t lineLength,
                               std::string_view separator);

// Appends the unbroken base64 text of `bytes` to `out`, growing it once:
// the icon's data URI is built this way without a second copy of the text.
SVGTEXT_API void addEncoded(std::string& out, std::string_view bytes);

}  // namespace svgtext
