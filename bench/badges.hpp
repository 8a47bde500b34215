// The badges the render benchmarks and the instruction counts draw, so
// that a figure of one can be set beside a figure of the other.
#pragma once

#include <string_view>

#include "emblemwright/badge.hpp"
#include "sample_badges.hpp"

namespace benchbadges {

using testsupport::cliDefaultBadge;  // badge_cli without options, revision 2
using testsupport::shadowBadge;      // sample_shadow's badge, revision 3

// The typical badge: build/passing in badge_cli's colours, revision 2.
inline emblemwright::Badge typicalBadge() {
  return emblemwright::newBadge("build", "passing", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121",
                                120, 20);
}

// build/passing as a new user makes it (grey and green, white texts, the
// font size and width left to the layout): the metrics benchmarks' badge,
// drawn in revision 2, revision 3 and the fitted layout.
inline emblemwright::Badge paletteBadge() {
  return emblemwright::makeBadge({.label = "build",
                                  .value = "passing",
                                  .label_color = "#555",
                                  .value_color = "#4c1",
                                  .label_text_color = "#fff",
                                  .value_text_color = "#fff"});
}

// 40 bytes of label and of value, revision 3.
inline emblemwright::Badge text40Badge() {
  constexpr std::string_view label = "Continuous integration, every platform..";
  constexpr std::string_view value = "passing on x86-64 and arm64, 1289 tests.";
  static_assert(label.size() == 40 && value.size() == 40);
  return emblemwright::newBadge(label, value, "flat", "#555", "#4c1", "#fff", "#fff", 900, 20);
}

}  // namespace benchbadges
