// The icon set the build made, for the tests that need it: skipped where
// it was never fetched, but a failure in CI, which must test it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "icon_set.hpp"

namespace icontest {

inline std::optional<emblem::IconSet> builtSet() { return emblem::IconSet::in(EMBLEMWRIGHT_ICONS_DIR); }

inline bool inCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace icontest

#define ICONTEST_REQUIRE_SET(set)                                                                       \
  do {                                                                                                  \
    if (!(set)) {                                                                                       \
      if (icontest::inCi()) FAIL() << "no icon set in " EMBLEMWRIGHT_ICONS_DIR ": setup.sh fetches it"; \
      GTEST_SKIP() << "no icon set fetched: run icons/fetch.sh and build again";                        \
    }                                                                                                   \
  } while (false)
