// The badges the fitted layout is measured with, shared by its benchmark
// and the instruction counter: build/passing as emblem asks for it (grey
// label, green value, white text), in each style, and the typical badge of
// revision 2, which the fitted styles are compared with.
#pragma once

#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"

namespace fittedbench {

inline emblemwright::Badge buildPassing(std::string_view style) {
  return emblemwright::makeBadge({.label = "build",
                                  .value = "passing",
                                  .style = std::string(style),
                                  .label_color = "#555",
                                  .value_color = "#4c1",
                                  .label_text_color = "#fff",
                                  .value_text_color = "#fff"});
}

// The typical badge of the revisions' benchmarks: build/passing in
// badge_cli's colours, style and width.
inline emblemwright::Badge buildPassingRevision2() {
  return emblemwright::newBadge("build", "passing", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121",
                                120, 20);
}

}  // namespace fittedbench
