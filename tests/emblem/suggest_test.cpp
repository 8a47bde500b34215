// "Did you mean": slips of the keyboard find their name, strangers none.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "suggest.hpp"

namespace {

TEST(ClosestName, FindsSlipsAndRefusesStrangers) {
  // Several names share a beginning, so the nearest one has to win: "label-text-colour" is one
  // letter away from "label-text-color" but six from "label-color".
  const std::vector<std::string> known = {"label", "value",     "color", "label-color", "label-text-color",
                                          "font",  "font-size", "width"};
  const struct {
    int line;
    const char* given;
    // Empty when nothing is close enough, as for "x" and the empty string, although short names
    // are few edits away from them. An exact name finds itself.
    std::optional<std::string> near;
  } kCases[] = {
      {__LINE__, "lable", "label"},              // swapped neighbours
      {__LINE__, "colour", "color"},             // one inserted
      {__LINE__, "label_color", "label-color"},  // one replaced
      {__LINE__, "fontsize", "font-size"},
      {__LINE__, "label-text-colour", "label-text-color"},
      {__LINE__, "value", "value"},
      {__LINE__, "frobnicate", std::nullopt},
      {__LINE__, "x", std::nullopt},
      {__LINE__, "", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(emblem::closestName(c.given, known), c.near);
  }
  // With no names to choose from there is no suggestion, even for a word that would match above.
  EXPECT_EQ(emblem::closestName("label", {}), std::nullopt);
}

}  // namespace
