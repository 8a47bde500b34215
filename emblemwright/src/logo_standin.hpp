// A stand-in for the image description the logo code is about to provide
// (kind and natural size by content, and single-colour SVG recolouring),
// with the same declarations in a namespace of its own, so that the fitted
// layout is written against them now. It recognises the five formats by
// their first bytes only and recolours nothing; it goes when the real one
// arrives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emblemwright::internal::standin {

enum class ImageKind : std::uint8_t { png, svg, jpeg, gif, webp };
struct ImageInfo {
  ImageKind kind;
  std::string_view mediaType;
  std::int64_t width, height;  // 0: unknown
};

inline std::optional<ImageInfo> describeImage(std::string_view bytes) noexcept {
  const auto byte = [&](std::size_t i) -> std::int64_t { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 24 && bytes.starts_with("\x89PNG\r\n\x1a\n")) {
    const auto be32 = [&](std::size_t i) {
      return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3);
    };
    return ImageInfo{ImageKind::png, "image/png", be32(16), be32(20)};
  }
  if (bytes.size() >= 10 && (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))) {
    return ImageInfo{ImageKind::gif, "image/gif", byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
  }
  if (bytes.starts_with("\xFF\xD8\xFF")) return ImageInfo{ImageKind::jpeg, "image/jpeg", 0, 0};
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return ImageInfo{ImageKind::webp, "image/webp", 0, 0};
  }
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && bytes[start] == '<' &&
      bytes.find("<svg") != std::string_view::npos) {
    return ImageInfo{ImageKind::svg, "image/svg+xml", 0, 0};
  }
  return std::nullopt;
}

inline std::string recolouredSvg(std::string_view svg, std::string_view) { return std::string(svg); }

}  // namespace emblemwright::internal::standin
