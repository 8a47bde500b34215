// URL forms to badge requests: both path forms, the dash escapes, decoding,
// the query parameters, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "route.hpp"

namespace {

using emblem::serve::isValidUtf8;
using emblem::serve::percentDecode;
using emblem::serve::RouteKind;
using emblem::serve::routeTarget;

TEST(Route, NamesTheBadgeInBothForms) {
  struct Case {
    int line;
    std::string target, label, value;
    std::optional<std::string> color;
  };
  const Case kCases[] = {
      {__LINE__, "/badge/build/passing", "build", "passing", std::nullopt},
      {__LINE__, "/badge/build/passing.svg", "build", "passing", std::nullopt},
      {__LINE__, "/badge/build/passing/green", "build", "passing", "green"},
      {__LINE__, "/badge/build/passing/green.svg", "build", "passing", "green"},
      {__LINE__, "/badge/build-passing-green", "build", "passing", "green"},
      {__LINE__, "/badge/build-passing-green.svg", "build", "passing", "green"},
      {__LINE__, "/badge/a--b-c__d-red", "a-b", "c_d", "red"},
      {__LINE__, "/badge/my_label-two_words-blue", "my label", "two words", "blue"},
      {__LINE__, "/badge/a---b-red", "a-", "b", "red"},
      {__LINE__, "/badge/-value-red", "", "value", "red"},
      {__LINE__, "/badge/a%2Fb/c%20d", "a/b", "c d", std::nullopt},
      {__LINE__, "/badge/a%2Db-c-red", "a-b", "c", "red"},        // an encoded dash is a dash
      {__LINE__, "/badge/a_b/c__d", "a b", "c_d", std::nullopt},  // the same escapes in every form
      {__LINE__, "/badge/a-b/c--d", "a-b", "c-d", std::nullopt},  // a single dash splits no slash part
      {__LINE__, "/badge/a%5Fb/c%20d", "a_b", "c d", std::nullopt},
      {__LINE__, "/badge/Blog-blue", "", "Blog", "blue"},  // no label
      {__LINE__, "/badge/v1.0.0-orange.svg", "", "v1.0.0", "orange"},
      {__LINE__, "/badge/a+b/c", "a+b", "c", std::nullopt},
      {__LINE__, "/badge/caf%C3%A9/%E2%9C%93", "caf\xc3\xa9", "\xe2\x9c\x93", std::nullopt},
      {__LINE__, "/badge/caf\xc3\xa9/ok", "caf\xc3\xa9", "ok", std::nullopt},
      {__LINE__, "/badge/a//red", "a", "", "red"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto r = routeTarget(c.target);
    ASSERT_EQ(r.kind, RouteKind::badge) << r.problem;
    EXPECT_EQ(r.request.label, c.label);
    EXPECT_EQ(r.request.value, c.value);
    EXPECT_EQ(r.request.color, c.color);
  }
}

TEST(Route, ReadsTheQueryParameters) {
  const auto r = routeTarget(
      "/badge/a/b?style=flat-square&labelColor=%23333&layout=r2&font_size=14&icon=gh&x=1");
  ASSERT_EQ(r.kind, RouteKind::badge);
  EXPECT_EQ(r.request.style, "flat-square");
  EXPECT_EQ(r.request.label_color, "#333");
  EXPECT_EQ(r.request.layout, "r2");
  EXPECT_EQ(r.request.font_size, "14");
  EXPECT_EQ(r.icon, "gh");
  EXPECT_FALSE(r.request.icon);  // only the caller's map makes a path

  EXPECT_EQ(routeTarget("/badge/a/b?label_color=red&labelColor=blue").request.label_color, "blue");
  EXPECT_EQ(routeTarget("/badge/a/b?style=flat+square").request.style, "flat square");
}

TEST(Route, SortsOutOtherRoutes) {
  struct Case {
    int line;
    std::string target;
    RouteKind kind;
  };
  const Case kCases[] = {
      {__LINE__, "/healthz", RouteKind::healthz},
      {__LINE__, "/healthz?x", RouteKind::healthz},
      {__LINE__, "/metrics", RouteKind::metrics},
      {__LINE__, "/", RouteKind::notFound},
      {__LINE__, "/badge", RouteKind::notFound},
      {__LINE__, "/badge/", RouteKind::notFound},
      {__LINE__, "/badge/only", RouteKind::notFound},
      {__LINE__, "/badge/a-b-c-d", RouteKind::notFound},
      {__LINE__, "/badge/a/b/c/d", RouteKind::notFound},
      {__LINE__, "/healthz/", RouteKind::notFound},
      {__LINE__, "*", RouteKind::notFound},
      {__LINE__, "http://x/badge/a/b", RouteKind::notFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(routeTarget(c.target).kind, c.kind);
  }
}

TEST(Route, RefusesTextThatCannotBeBadgeText) {
  struct Case {
    int line;
    std::string target, problem;
  };
  const Case kCases[] = {
      {__LINE__, "/badge/a%zz/b", "invalid percent-encoding in the path"},
      {__LINE__, "/badge/a/b%2", "invalid percent-encoding in the path"},
      {__LINE__, "/badge/a%ff/b", "invalid UTF-8 in the path"},
      {__LINE__, "/badge/a%C0%AF/b", "invalid UTF-8 in the path"},  // an overlong slash
      {__LINE__, "/badge/a\xff/b", "invalid UTF-8 in the path"},
      {__LINE__, "/badge/a%00/b", "control character in the text in the path"},
      {__LINE__, "/badge/a/b?style=%", "invalid percent-encoding in style"},
      {__LINE__, "/badge/a/b?%zz=1", "invalid percent-encoding in the query"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto r = routeTarget(c.target);
    EXPECT_EQ(r.kind, RouteKind::badRequest);
    EXPECT_EQ(r.problem, c.problem);
  }
}

TEST(Route, PercentDecoding) {
  EXPECT_EQ(percentDecode("a%41%4a%4A+", false), "aAJJ+");
  EXPECT_EQ(percentDecode("a+b", true), "a b");
  EXPECT_EQ(percentDecode("%2b", true), "+");
  EXPECT_FALSE(percentDecode("%", false));
  EXPECT_FALSE(percentDecode("%4", false));
  EXPECT_FALSE(percentDecode("%g0", false));
}

TEST(Route, Utf8Validity) {
  struct Case {
    int line;
    std::string text;
    bool valid;
  };
  const Case kCases[] = {
      {__LINE__, "", true},
      {__LINE__, "plain", true},
      {__LINE__, "\xc3\xa9", true},
      {__LINE__, "\xe2\x82\xac", true},
      {__LINE__, "\xf0\x9f\x98\x80", true},
      {__LINE__, "\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {__LINE__, "\xf4\x90\x80\x80", false},  // above it
      {__LINE__, "\xed\xa0\x80", false},      // a surrogate
      {__LINE__, "\xc1\xbf", false},          // overlong
      {__LINE__, "\xe0\x80\xaf", false},      // overlong
      {__LINE__, "\xf0\x80\x80\xaf", false},  // overlong
      {__LINE__, "\x80", false},
      {__LINE__, "\xc3", false},  // cut short
      {__LINE__, "\xe2\x82", false},
      {__LINE__, "\xc3\x28", false},
      {__LINE__, "\xf8\x88\x80\x80\x80", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(isValidUtf8(c.text), c.valid);
  }
}

}  // namespace
