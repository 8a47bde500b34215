// The palette's colour values for the library's own use: what a colour
// already written into a document draws as, and the text colour that reads
// on it. Unlike resolveColor, no badge palette name is looked up: a record's
// colours are drawn as they are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace emblemwright::internal {

// 0xRRGGBB of a document colour: '#' and 3, 4, 6 or 8 hex digits (the
// alpha left out), or a CSS colour name in any case; nothing for other texts.
std::optional<std::uint32_t> drawnRgb(std::string_view colour) noexcept;

// readableTextOn for a colour as the document draws it: "#fff" or "#333",
// "#fff" when drawnRgb knows no value for it.
std::string_view readableTextOnDrawn(std::string_view colour) noexcept;

}  // namespace emblemwright::internal
