// What the write tests share: a plain badge and the IOError check.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "emblemwright/badge.hpp"
#include "expect_failure.hpp"

namespace {

inline emblemwright::Badge plainBadge() {
  return emblemwright::newBadge("Build", "ok", "plastic", "#212121", "#e0e0e0", "#e0e0e0", "#212121", 120,
                                20);
}

// Runs `action`, which must raise IOError with `message` (procname raiseEIO).
template <class Action>
void expectIOError(Action action, const std::string& message) {
  testsupport::expectFailure(action, "IOError", message, "raiseEIO");
}

}  // namespace
