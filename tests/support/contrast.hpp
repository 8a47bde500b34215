// The WCAG 2 contrast ratio of two colours, computed here with std::pow,
// apart from the library's own table, for the tests that check which text
// colour reads on a background.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace testsupport {

// The ratio (1 to 21) of two colours given as 0xRRGGBB.
inline double contrastRatio(std::uint32_t a, std::uint32_t b) {
  const auto luminance = [](std::uint32_t rgb) {
    const auto linear = [](std::uint32_t channel) {
      const double c = static_cast<double>(channel & 0xFF) / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
  };
  const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
  return std::max(la, lb) / std::min(la, lb);
}

}  // namespace testsupport
