// The badge record: argument order, defaults, shared changes, copies.
#include <gtest/gtest.h>

#include <string>

#include "emblemwright/badge.hpp"

namespace {

using namespace emblemwright;

// The seven texts share one type, so the compiler can't catch a swapped pair; a distinct value for
// each argument makes any mix-up fail here.
TEST(Badge, NewBadgeTakesBoxColoursBeforeTextColours) {
  const Badge b = newBadge("a", "b", "s", "c1", "c2", "c3", "c4", 10, 20);
  EXPECT_EQ(b->label, "a");
  EXPECT_EQ(b->value, "b");
  EXPECT_EQ(b->style, "s");
  EXPECT_EQ(b->label_color, "c1");
  EXPECT_EQ(b->value_color, "c2");
  EXPECT_EQ(b->label_text_color, "c3");
  EXPECT_EQ(b->value_text_color, "c4");
  EXPECT_EQ(b->width, 10);
  EXPECT_EQ(b->height, 20);
  EXPECT_EQ(b->font, "DejaVu Sans,Verdana,Geneva,sans-serif");
  EXPECT_EQ(b->font_size, 12);
  EXPECT_EQ(b->image_path, "");
  EXPECT_EQ(b->image_color, "");
  EXPECT_FALSE(b->label_shadow);
  EXPECT_FALSE(b->value_shadow);
  EXPECT_EQ(b->dx, 0);
  EXPECT_EQ(b->dy, 0);
}

TEST(Badge, SettersChangeTheSharedRecordAndCopyTheirTexts) {
  const Badge b = newBadge("", "", "", "", "", "", "", 0, 0);
  // Copying a Badge copies the handle and not the record, so what is set through alias shows up in
  // b.
  const Badge alias = b;
  std::string font = "Monospace";
  setFont(alias, font);
  // Changing the caller's string after the call shows that the record holds its own copy.
  font = "changed";
  EXPECT_EQ(b->font, "Monospace");
  // A negative size is stored as given, neither clamped nor refused.
  setFontSize(alias, -3);
  EXPECT_EQ(b->font_size, -3);
  setIcon(b, "one.png", "#f00");
  // Without a colour argument the earlier "#f00" stays; only the path is replaced.
  setIcon(b, "two.png");
  EXPECT_EQ(b->image_path, "two.png");
  EXPECT_EQ(b->image_color, "#f00");
  setIcon(b, "", "");
  EXPECT_EQ(b->image_path, "");
}

TEST(Badge, MakeBadgeTakesFieldsByNameAndKnowsWhatWasLeftUnset) {
  const Badge plain = makeBadge({.label = "build", .value = "passing"});
  EXPECT_EQ(plain->label, "build");
  EXPECT_EQ(plain->value, "passing");
  EXPECT_EQ(plain->style, "plastic");
  EXPECT_EQ(plain->label_color, "#212121");
  EXPECT_EQ(plain->value_text_color, "#212121");
  EXPECT_EQ(plain->font_size, 12);
  EXPECT_EQ(plain->width, 120);
  EXPECT_EQ(plain->height, 20);
  // The size reads 12 and the width 120, yet both flags stay false: they tell a default from the
  // same number chosen by the caller.
  EXPECT_FALSE(plain->font_size_set);
  EXPECT_FALSE(plain->width_set);

  // Designated initializers must follow the order in which BadgeOptions declares its fields.
  const Badge chosen = makeBadge({.value_color = "#4c1", .font_size = 14, .width = 90});
  EXPECT_EQ(chosen->value_color, "#4c1");
  EXPECT_EQ(chosen->font_size, 14);
  EXPECT_EQ(chosen->width, 90);
  EXPECT_TRUE(chosen->font_size_set);
  EXPECT_TRUE(chosen->width_set);

  // newBadge has to be given a width, so even 0 counts as set, while the font size, which it
  // doesn't take, does not.
  EXPECT_TRUE(newBadge("", "", "", "", "", "", "", 0, 0)->width_set);
  const Badge sized = newBadge("", "", "", "", "", "", "", 0, 0);
  EXPECT_FALSE(sized->font_size_set);
  // 12 is already the default, so the flag records that a size was set, not that it changed.
  setFontSize(sized, 12);
  EXPECT_TRUE(sized->font_size_set);
}

}  // namespace
