// One way for every test to check a raised failure: its type name and its
// message together, the printed operation name of its site when given, and
// that the site names a source line and file.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string_view>

#include "emblemwright/failure/failure.hpp"

namespace testsupport {

template <typename Action>
void expectFailure(Action&& action, std::string_view type, std::string_view message,
                   std::string_view procname = {}) {
  try {
    action();
    ADD_FAILURE() << "nothing raised; expected " << type << " \"" << message << "\"";
  } catch (const failure::Failure& failure) {
    EXPECT_EQ(failure.name(), type);
    EXPECT_EQ(failure.message(), message);
    if (!procname.empty()) {
      EXPECT_EQ(failure.site().procname, procname);
    }
    EXPECT_GT(failure.site().line, 0);
    EXPECT_FALSE(failure.site().filename.empty());
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a failure::Failure: " << e.what();
  }
}

}  // namespace testsupport
