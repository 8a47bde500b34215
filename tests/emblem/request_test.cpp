// The shared front end: defaults, accepted forms, and the errors people see.
#include <gtest/gtest.h>

#include <string>

#include "request.hpp"

namespace {

using emblem::BadgeRequest;
using emblem::resolve;
using emblem::UsageError;
using emblemwright::Revision;

TEST(Request, DefaultsAreAModernBadge) {
  const auto r = resolve({.label = "build", .value = "passing"});
  EXPECT_EQ(r.layout, Revision::fitted);
  EXPECT_EQ(r.options.label, "build");
  EXPECT_EQ(r.options.value_color, "#007ec6");
  EXPECT_EQ(r.options.label_color, "#555");
  EXPECT_EQ(r.options.label_text_color, "#fff");
  EXPECT_EQ(r.options.value_text_color, "#fff");
  EXPECT_EQ(r.options.style, "flat");
  EXPECT_FALSE(r.options.font_size);
  EXPECT_FALSE(r.options.width);
}

TEST(Request, FieldsAreResolved) {
  BadgeRequest q;
  q.color = "brightgreen";
  q.label_color = "333";
  q.style = "flat-square";
  q.font_size = "14";
  q.width = "0";
  q.layout = "r2";
  q.shadow = true;
  const auto r = resolve(q);
  EXPECT_EQ(r.options.value_color, "#4c1");
  EXPECT_EQ(r.options.label_color, "#333");
  EXPECT_EQ(r.options.style, "flat-square");
  EXPECT_EQ(r.options.font_size, 14);
  EXPECT_EQ(r.options.width, 0);
  EXPECT_EQ(r.layout, Revision::v2);
  EXPECT_TRUE(r.options.label_shadow && r.options.value_shadow);
}

TEST(Request, BadFieldsSayWhatIsAccepted) {
  const struct {
    void (*set)(BadgeRequest&);
    const char* message;
  } cases[] = {
      {[](BadgeRequest& q) { q.color = "bluish"; }, "invalid color 'bluish': expected a palette name"},
      {[](BadgeRequest& q) { q.label_text_color = "#12"; }, "invalid label_text_color '#12'"},
      {[](BadgeRequest& q) { q.style = "square"; },
       "invalid style 'square': expected flat, flat-square or plastic"},
      {[](BadgeRequest& q) { q.font_size = "0"; },
       "invalid font_size '0': expected a whole number from 1 to 100"},
      {[](BadgeRequest& q) { q.font_size = "12px"; }, "invalid font_size '12px'"},
      {[](BadgeRequest& q) { q.width = "-1"; }, "invalid width '-1'"},
      {[](BadgeRequest& q) { q.width = "99999999999999999999"; }, "invalid width"},
      {[](BadgeRequest& q) { q.layout = "v2"; }, "invalid layout 'v2': expected fitted, r1, r2 or r3"},
      {[](BadgeRequest& q) { q.icon = ""; }, "invalid icon ''"},
  };
  for (const auto& c : cases) {
    BadgeRequest q;
    c.set(q);
    try {
      resolve(q);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      // The field is named apart, for front ends that call it their own way.
      EXPECT_EQ(std::string(e.what()).rfind("invalid " + e.field() + " ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
