// The badges of two worked examples, shared by the tests and the benchmarks:
// sample_shadow's (drawn by revision 3) and badge_cli's defaults (revision 2).
#pragma once

#include "emblemwright/badge.hpp"

namespace testsupport {

inline emblemwright::Badge shadowBadge() {
  emblemwright::Badge b = emblemwright::newBadge("Open source", "\xE2\x9D\xA4", "plastic", "#77dd77",
                                                 "#212121", "#e0e0e0", "#dd7777", 100, 20);
  b->label_shadow = true;
  b->dx = 1;
  b->dy = 1;
  return b;
}

inline emblemwright::Badge cliDefaultBadge() {
  return emblemwright::newBadge("", "", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121", 120, 20);
}

}  // namespace testsupport
