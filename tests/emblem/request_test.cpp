// The shared front end: defaults, accepted forms, and the problems people
// see, as data that each front end words for itself.
#include <gtest/gtest.h>

#include <string>

#include "emblemwright/palette.hpp"
#include "request.hpp"
#include "request_fields.hpp"

namespace {

using emblem::BadgeRequest;
using emblem::resolve;
using emblem::UsageError;
using emblemwright::Revision;

// Only the two texts are given, so everything else checked here is a default. Font size, width and
// title stay unset instead of getting a number or an empty text, which keeps "not given" apart
// from a given 0.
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
  EXPECT_FALSE(r.options.title);
  EXPECT_TRUE(r.options.links.empty());
  EXPECT_EQ(r.output, "-");
  EXPECT_FALSE(r.cacheSeconds);
}

// Numbers arrive as text and leave as integers, and colours leave as hex: "brightgreen" becomes
// "#4c1", and "333" gains its '#'.
TEST(Request, FieldsAreResolved) {
  BadgeRequest q;
  q.label = "build";
  q.color = "brightgreen";
  q.label_color = "333";
  q.style = "for-the-badge";
  q.font_size = "14";
  // Zero is a width in its own right: the result must hold 0, and an unset width would fail the
  // comparison below.
  q.width = "0";
  q.layout = "r2";
  q.shadow = true;
  q.title = "Build status";
  q.aria = true;
  q.id_suffix = "b1";
  q.link = {"https://example.org/ci", "relative/path"};
  q.output = "x.svg";
  q.cache_seconds = "3600";
  const auto r = resolve(q);
  EXPECT_EQ(r.options.value_color, "#4c1");
  EXPECT_EQ(r.options.label_color, "#333");
  EXPECT_EQ(r.options.style, "for-the-badge");
  EXPECT_EQ(r.options.font_size, 14);
  EXPECT_EQ(r.options.width, 0);
  EXPECT_EQ(r.layout, Revision::v2);
  // The single shadow field of the request switches the shadow of both texts.
  EXPECT_TRUE(r.options.label_shadow && r.options.value_shadow);
  EXPECT_EQ(r.options.title, "Build status");
  EXPECT_TRUE(r.options.aria);
  EXPECT_EQ(r.options.id_suffix, "b1");
  EXPECT_EQ(r.options.links, (std::vector<std::string>{"https://example.org/ci", "relative/path"}));
  EXPECT_EQ(r.output, "x.svg");
  EXPECT_EQ(r.cacheSeconds, 3600);

  // The same request again with an explicit false, which must turn the shadow off just as leaving
  // it unset would.
  q.shadow = false;
  EXPECT_FALSE(resolve(q).options.label_shadow);
}

// A text colour left unset reads on its background: white or #333, by
// the contrast ratio; one that is given is taken as given.
TEST(Request, UnsetTextColoursReadOnTheirBackground) {
  // color is the background of the value and textColor the request's text_color; drawn is the text
  // colour that must come out.
  struct Case {
    int line;
    std::optional<std::string> color, textColor;
    std::string drawn;
  };
  // On rgb(255,255,0) white has a contrast of about 1.07 and #333 about 11.8, so #333 is chosen.
  // On the default blue, #007ec6, white wins with about 4.4 against 2.9. The last case gives red
  // on white, and no contrast check replaces it.
  const Case kCases[] = {
      {__LINE__, std::nullopt, std::nullopt, "#fff"},  // blue
      {__LINE__, "white", std::nullopt, "#333"},          {__LINE__, "yellow", std::nullopt, "#333"},
      {__LINE__, "lightgrey", std::nullopt, "#333"},      {__LINE__, "black", std::nullopt, "#fff"},
      {__LINE__, "rgb(255,255,0)", std::nullopt, "#333"}, {__LINE__, "white", "red", "#e05d44"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto r = resolve({.label = "a", .value = "b", .color = c.color, .text_color = c.textColor});
    EXPECT_EQ(r.options.value_text_color, c.drawn);
    // The background of the value must not influence the label, whose own default background stays
    // #555 in all these cases.
    EXPECT_EQ(r.options.label_text_color, "#fff");  // on the grey label
  }
  // The label follows the same rule from its own background: made white, it turns its text to
  // #333.
  EXPECT_EQ(resolve({.label = "a", .value = "b", .label_color = "white"}).options.label_text_color, "#333");
}

// A part given as "" counts as absent, which is fine as long as the other has text.
TEST(Request, EmptyTextsLeaveAPartOutButNotBoth) {
  EXPECT_EQ(resolve({.label = "", .value = "v1.0"}).options.value, "v1.0");
  EXPECT_EQ(resolve({.label = "build", .value = ""}).options.label, "build");
  try {
    resolve({});
    ADD_FAILURE() << "an empty badge was accepted";
  } catch (const UsageError& e) {
    EXPECT_EQ(e.problem(), UsageError::Problem::nothingToDraw);
    // No single field is to blame when both texts are empty, so the error carries a null field,
    // and code that words it must check for that before reading a name.
    EXPECT_EQ(e.field(), nullptr);
  }
}

// Each case spoils one field of an otherwise valid request, so the error can only be about that
// field. The long width does not fit in 64 bits and must be refused like any number out of range,
// not wrapped into it. The link with a tab matters because browsers drop tabs from a URL, which
// would turn it back into a javascript: one.
TEST(Request, BadFieldsSayWhichWhatAndWhatInstead) {
  const struct {
    int line;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*set)(BadgeRequest&);
    const char* field;
    const char* given;
    std::string accepted;
  } kCases[] = {
      {__LINE__, [](BadgeRequest& q) { q.color = "bluish"; }, "color", "bluish",
       std::string(emblemwright::kColorHelp)},
      {__LINE__, [](BadgeRequest& q) { q.label_text_color = "#12"; }, "label_text_color", "#12",
       std::string(emblemwright::kColorHelp)},
      {__LINE__, [](BadgeRequest& q) { q.style = "square"; }, "style", "square",
       "flat, flat-square, plastic, for-the-badge or social"},
      {__LINE__, [](BadgeRequest& q) { q.font_size = "0"; }, "font_size", "0",
       "a whole number from 1 to 100"},
      {__LINE__, [](BadgeRequest& q) { q.font_size = "12px"; }, "font_size", "12px",
       "a whole number from 1 to 100"},
      {__LINE__, [](BadgeRequest& q) { q.width = "-1"; }, "width", "-1", "a whole number from 0 to 10000"},
      {__LINE__, [](BadgeRequest& q) { q.width = "99999999999999999999"; }, "width", "99999999999999999999",
       "a whole number from 0 to 10000"},
      {__LINE__, [](BadgeRequest& q) { q.layout = "v2"; }, "layout", "v2", "fitted, r1, r2 or r3"},
      {__LINE__, [](BadgeRequest& q) { q.icon = ""; }, "icon", "", "a file name"},
      {__LINE__, [](BadgeRequest& q) { q.output = ""; }, "output", "", "a file name"},
      {__LINE__, [](BadgeRequest& q) { q.link = {"javascript:alert(1)"}; }, "link", "javascript:alert(1)",
       "an http or https URL, or a relative one; at most 2"},
      {__LINE__, [](BadgeRequest& q) { q.link = {"data:text/html,x"}; }, "link", "data:text/html,x",
       "an http or https URL, or a relative one; at most 2"},
      {__LINE__,
       [](BadgeRequest& q) {
         // All three are acceptable relative links by themselves; the third is reported because it
         // exceeds the limit of two.
         q.link = {"a", "b", "c"};
       },
       "link", "c", "an http or https URL, or a relative one; at most 2"},
      {__LINE__, [](BadgeRequest& q) { q.cache_seconds = "-5"; }, "cache_seconds", "-5",
       "a whole number from 0 to 2147483647"},
      {__LINE__, [](BadgeRequest& q) { q.link = {"java\tscript:alert(1)"}; }, "link", "java\tscript:alert(1)",
       "an http or https URL, or a relative one; at most 2"},
      {__LINE__, [](BadgeRequest& q) { q.id_suffix = "a b"; }, "id_suffix", "a b",
       "at most 64 ASCII letters, digits, '-', '_' and '.'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // A fresh request for each case, so that one bad field does not carry over into the next.
    BadgeRequest q{.label = "a", .value = "b"};
    c.set(q);
    try {
      resolve(q);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(e.problem(), UsageError::Problem::badValue);
      // Fatal, since the next line reads through the pointer.
      ASSERT_NE(e.field(), nullptr) << e.what();
      EXPECT_EQ(e.field()->name, c.field);
      EXPECT_EQ(e.given(), c.given);
      EXPECT_EQ(e.accepted(), c.accepted);
      // The whole message is built from the same parts, for example: invalid width '-1': expected
      // a whole number from 0 to 10000.
      EXPECT_EQ(std::string(e.what()),
                "invalid " + std::string(c.field) + " '" + c.given + "': expected " + c.accepted);
    }
  }
}

// The scheme is matched without regard to case, and the link is kept exactly as written. In
// "./x:y" the colon comes after a slash, so what precedes it is not a scheme and the link is
// relative.
TEST(Request, LinksTakeTheWebAndRelativeOnes) {
  for (const char* link :
       {"http://example.org", "HTTPS://example.org/a?b#c", "docs/ci.md", "/abs", "#top", "?q=1", "./x:y"}) {
    SCOPED_TRACE(link);
    EXPECT_EQ(resolve({.label = "a", .value = "b", .link = {link}}).options.links.front(), link);
  }
}

}  // namespace
