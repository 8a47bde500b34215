// URL forms to badge requests: both path forms, the dash escapes, decoding,
// the query parameters, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "request_fields.hpp"
#include "route.hpp"

namespace {

using emblem::serve::isValidUtf8;
using emblem::serve::percentDecode;
using emblem::serve::RouteKind;
using emblem::serve::routeTarget;

// Parts are split before percent-decoding, which is why %2D yields a dash that separates nothing
// and %5F an underscore that does not turn into a blank. Doubled dashes are paired from the left:
// in a---b-red the first two become one dash and the third splits, giving "a-" and "b".
TEST(Route, NamesTheBadgeInBothForms) {
  struct Case {
    int line;
    std::string target, label, value;
    // Empty when neither the path nor the query names a colour, which is kept apart from a colour
    // given as empty text.
    std::optional<std::string> color;
  };
  // With two dash parts the first is the value and the second the colour, so Blog-blue has no
  // label; a leading dash gives three parts with an empty label. Only the known suffix is cut from
  // the end, so the dots of v1.0.0 survive. In the query, a bare "label" acts like "label=" and
  // clears the label of the path, while empty pairs and pairs without a name are passed over.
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
      // The query overrides the path's texts and colour, and passes over
      // what it does not know.
      {__LINE__, "/badge/a-b-red?label=build", "build", "b", "red"},
      {__LINE__, "/badge/a-b-red?label=", "", "b", "red"},  // an empty label leaves it out
      {__LINE__, "/badge/a-b-red?color=green", "a", "b", "green"},
      {__LINE__, "/badge/Blog-blue?color=%23fff", "", "Blog", "#fff"},
      {__LINE__, "/badge/a/b?message=c", "a", "c", std::nullopt},
      {__LINE__, "/badge/a-b-red?utm_source=readme&v=2&&=x&label", "", "b", "red"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto r = routeTarget(c.target);
    // Streams the problem text, since a refused target would otherwise show only two differing
    // kinds.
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
  // Values are kept as decoded text, numbers included; whether they make sense is decided later by
  // resolve.
  EXPECT_EQ(r.request.style, "flat-square");
  EXPECT_EQ(r.request.label_color, "#333");
  EXPECT_EQ(r.request.layout, "r2");
  EXPECT_EQ(r.request.font_size, "14");
  EXPECT_EQ(r.icon, "gh");
  EXPECT_FALSE(r.request.icon);  // only the caller's map makes a path

  // Both spellings fill one field, and the later one in the URL wins.
  EXPECT_EQ(routeTarget("/badge/a/b?label_color=red&labelColor=blue").request.label_color, "blue");
  // A plus is a blank in the query, though it stays a plus in the path. The result is no valid
  // style, but routing does not judge that.
  EXPECT_EQ(routeTarget("/badge/a/b?style=flat+square").request.style, "flat square");
}

// What README URLs write after the path besides texts and colours: links
// twice, flags alone or with a value, names with blanks, data: URIs.
TEST(Route, TheQueryTakesListsFlagsAndLogos) {
  const auto linked = routeTarget("/badge/a/b?link=https%3A%2F%2Fexample.org&link=docs%2Fci.md");
  // A repeated link adds to the list in URL order instead of replacing the earlier one. Nothing is
  // checked yet, so the relative link passes here as well.
  EXPECT_EQ(linked.request.link, (std::vector<std::string>{"https://example.org", "docs/ci.md"}));
  EXPECT_EQ(routeTarget("/badge/a/b?cacheSeconds=3600").request.cache_seconds, "3600");
  EXPECT_EQ(routeTarget("/badge/a-b-blue.png").request.format, "png");
  // The suffix is cut from the last part before it is used, or the colour would read "blue.png".
  EXPECT_EQ(routeTarget("/badge/a-b-blue.png").request.color, "blue");
  EXPECT_EQ(routeTarget("/badge/a/b.png").request.value, "b");
  // The .svg suffix is removed too but leaves the format unset, so it equals a URL without a
  // suffix.
  EXPECT_FALSE(routeTarget("/badge/a/b.svg").request.format);
  EXPECT_EQ(routeTarget("/badge/a/b?logo=visual+studio+code").request.logo, "visual studio code");
  // In a data: URI a plus belongs to the base64 text and must not become a blank as it does in the
  // icon name above. The value also runs past its own "=", so a pair is split at the first one
  // only.
  EXPECT_EQ(routeTarget("/badge/a/b?logo=data:image/png;base64,ab+c%2Bd=").request.logo,
            "data:image/png;base64,ab+c+d=");
  EXPECT_EQ(routeTarget("/badge/a/b?style=for-the-badge").request.style, "for-the-badge");

  struct Flag {
    int line;
    std::string query;
    // Three states: on, off, and not mentioned, which leaves the choice to whoever reads the
    // request.
    std::optional<bool> shadow;
  };
  const Flag kFlags[] = {
      {__LINE__, "shadow", true},
      {__LINE__, "shadow=", true},
      {__LINE__, "shadow=true", true},
      {__LINE__, "shadow=1", true},
      {__LINE__, "shadow=false", false},
      {__LINE__, "shadow=0", false},
      {__LINE__, "style=flat", std::nullopt},
  };
  for (const Flag& f : kFlags) {
    SCOPED_TRACE(f.line);
    EXPECT_EQ(routeTarget("/badge/a/b?" + f.query).request.shadow, f.shadow);
  }
  // Flags are converted while routing, so a bad one is refused here, unlike a bad colour or
  // number, which gets through to resolve.
  const auto maybe = routeTarget("/badge/a/b?aria=maybe");
  EXPECT_EQ(maybe.kind, RouteKind::badRequest);
  EXPECT_EQ(maybe.problem, "invalid aria 'maybe': neither true nor false");
}

// Every URL field of the request table, by its name and by its camelCase
// spelling, lands where the table says.
TEST(Route, EveryUrlFieldIsTakenByBothSpellings) {
  // Walks the table itself, so a field added there is tested without a change here.
  for (const emblem::Field& field : emblem::requestFields()) {
    // frontEnds is a set of bits, hence the mask. Path fields are left out because the URL does
    // not fill them: an icon name stays in the route, as tested above.
    if ((field.frontEnds & emblem::kUrl) == 0 || field.kind == emblem::Kind::path) continue;
    for (const std::string& key : {std::string(field.name), emblem::camelSpelling(field)}) {
      SCOPED_TRACE(key);
      // "true" suits every kind of field: flags accept it, and text is not validated at this
      // stage. Another word would make the flags answer badRequest.
      const auto r = routeTarget("/badge/x/y?" + key + "=true");
      ASSERT_EQ(r.kind, RouteKind::badge) << r.problem;
      // The table's slot is a variant of member pointers of different types, so the visitor is
      // instantiated for each type and reads the member out of this request.
      std::visit(
          [&](auto member) {
            // The type of slot is a const reference; without stripping both, none of the is_same
            // tests below would match.
            const auto& slot = r.request.*member;
            using Kept = std::remove_cvref_t<decltype(slot)>;
            // The branches must be chosen at compile time, since comparing a list with true would
            // not compile.
            if constexpr (std::is_same_v<Kept, std::optional<bool>>) {
              EXPECT_EQ(slot, true);
            } else if constexpr (std::is_same_v<Kept, std::vector<std::string>>) {
              EXPECT_EQ(slot, std::vector<std::string>{"true"});
            } else {
              // Works for plain and optional strings alike; an optional left empty compares
              // unequal and fails.
              EXPECT_EQ(slot, "true");
            }
          },
          field.slot);
    }
  }
}

// Covers the second stage of refusal: routing accepts each target, resolve throws, and urlMessage
// words the error for the URL.
TEST(Route, ProblemsNameTheParameterAsTheUrlWroteIt) {
  struct Case {
    int line;
    std::string target;
    std::string message;
  };
  // In /badge/-red the dash leaves an empty value before the colour red, so there is no text at
  // all. An empty text on one side alone is fine, as the first table shows.
  const Case kCases[] = {
      {__LINE__, "/badge/a/b/nocolour", "invalid color 'nocolour': not a colour"},
      {__LINE__, "/badge/a/b?labelColor=nope", "invalid labelColor 'nope': not a colour"},
      {__LINE__, "/badge/a/b?label_color=nope", "invalid label_color 'nope': not a colour"},
      {__LINE__, "/badge/a/b?fontSize=1000", "invalid fontSize '1000': not a whole number from 1 to 100"},
      {__LINE__, "/badge/a/b?style=round", "invalid style 'round': not a style"},
      {__LINE__, "/badge/a/b?link=javascript:alert(1)",
       "invalid link 'javascript:alert(1)': not an http, https or relative link, or more than two"},
      {__LINE__, "/badge/a/b?cacheSeconds=soon",
       "invalid cacheSeconds 'soon': not a whole number from 0 to "
       "2147483647"},
      {__LINE__, "/badge/-red", "label and message are both empty"},
      {__LINE__, "/badge/a/b?label=&message=", "label and message are both empty"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto r = routeTarget(c.target);
    ASSERT_EQ(r.kind, RouteKind::badge) << r.problem;
    try {
      emblem::resolve(r.request);
      // Reached only if resolve returns normally; without it a row that is wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const emblem::UsageError& e) {
      // The target is passed along because labelColor and label_color fill the same field, so only
      // the URL tells which spelling to quote.
      EXPECT_EQ(emblem::serve::urlMessage(e, c.target), c.message);
    }
  }
}

TEST(Route, SortsOutOtherRoutes) {
  struct Case {
    int line;
    std::string target;
    RouteKind kind;
  };
  // A query does not change the route, but a trailing slash does. The dash form takes two or three
  // parts and the slash form up to three, so one part or four find nothing. The absolute URL is
  // not found because parseHead has already cut such targets down to their path.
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
  // Checks run on the decoded bytes: %C0%AF is proper percent-encoding and fails only as UTF-8,
  // and %00 is valid UTF-8 but a control character. A bad value is reported under its parameter's
  // name; when the name itself cannot be decoded, the message says just "the query".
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
  // The flag selects whether a plus means a blank; hex digits may be in either case.
  EXPECT_EQ(percentDecode("a%41%4a%4A+", false), "aAJJ+");
  EXPECT_EQ(percentDecode("a+b", true), "a b");
  // An escaped plus stays a plus even when plain ones become blanks, so the result must not be
  // scanned for pluses after decoding.
  EXPECT_EQ(percentDecode("%2b", true), "+");
  // An escape that is cut short or not hexadecimal fails the whole text instead of being copied
  // through.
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
  // The overlong rows spell characters that fit in fewer bytes: C1 BF is U+007F, and both E0 80 AF
  // and F0 80 80 AF are a slash. Checking lead and continuation bytes alone would let the last two
  // through, so the second byte needs its own range after E0, ED, F0 and F4.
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

// A faulty endpoint URL keeps the kind endpoint and reports through problem, so a caller must look
// at problem as well and not rely on badRequest.
TEST(Route, EndpointRoutes) {
  struct Case {
    int line;
    std::string target;
    RouteKind kind;
    // At most one of the two is set, and neither when the url or the name itself is unusable. A
    // fault in another parameter, such as color=%ff, leaves the one that was read in place.
    std::optional<std::string> url, name;
    std::string problem;
    std::optional<std::string> format;
  };
  // Names are checked after decoding, so ..%2Fsecret is refused like ../secret. One suffix is cut
  // first: coverage.main.png keeps its inner dot, and .svg leaves an empty name, which is invalid.
  // An unknown suffix such as .json is no endpoint route at all.
  const Case kCases[] = {
      {__LINE__, "/endpoint?url=https%3A%2F%2Fci.example.com%2Fcov.json", RouteKind::endpoint,
       "https://ci.example.com/cov.json", std::nullopt, "", std::nullopt},
      // Unescaped, and a "+" stays a plus.
      {__LINE__, "/endpoint.svg?url=https://ci.example.com/a+b.json&style=flat", RouteKind::endpoint,
       "https://ci.example.com/a+b.json", std::nullopt, "", std::nullopt},
      {__LINE__, "/endpoint.png?url=http://h/x", RouteKind::endpoint, "http://h/x", std::nullopt, "", "png"},
      {__LINE__, "/endpoint/coverage", RouteKind::endpoint, std::nullopt, "coverage", "", std::nullopt},
      {__LINE__, "/endpoint/coverage.main.png?label=x", RouteKind::endpoint, std::nullopt, "coverage.main", "",
       "png"},
      // A name's route ignores a url, even one that does not decode (a
      // fuzz finding).
      {__LINE__, "/endpoint/a?url=http://h/x&label=%zz", RouteKind::endpoint, std::nullopt, "a",
       "endpoint: invalid percent-encoding in label", std::nullopt},
      {__LINE__, "/endpoint", RouteKind::endpoint, std::nullopt, std::nullopt, "endpoint: no url given",
       std::nullopt},
      {__LINE__, "/endpoint?url=http://h/%zz", RouteKind::endpoint, std::nullopt, std::nullopt,
       "endpoint: invalid percent-encoding in url", std::nullopt},
      {__LINE__, "/endpoint?url=http://h/&color=%ff", RouteKind::endpoint, "http://h/", std::nullopt,
       "endpoint: invalid UTF-8 in color", std::nullopt},
      {__LINE__, "/endpoint/../secret", RouteKind::endpoint, std::nullopt, std::nullopt,
       "endpoint: invalid document name", std::nullopt},
      {__LINE__, "/endpoint/..%2Fsecret", RouteKind::endpoint, std::nullopt, std::nullopt,
       "endpoint: invalid document name", std::nullopt},
      {__LINE__, "/endpoint/a/b", RouteKind::endpoint, std::nullopt, std::nullopt,
       "endpoint: invalid document name", std::nullopt},
      {__LINE__, "/endpoint/.svg", RouteKind::endpoint, std::nullopt, std::nullopt,
       "endpoint: invalid document name", std::nullopt},
      {__LINE__, "/endpointx", RouteKind::notFound, std::nullopt, std::nullopt, "", std::nullopt},
      {__LINE__, "/endpoint.json?url=http://h/", RouteKind::notFound, std::nullopt, std::nullopt, "",
       std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const emblem::serve::Route r = routeTarget(c.target);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.documentUrl, c.url);
    EXPECT_EQ(r.documentName, c.name);
    EXPECT_EQ(r.problem, c.problem);
    EXPECT_EQ(r.request.format, c.format);
  }
  // The query's fields are noted once each, for the document to yield to.
  const emblem::serve::Route r = routeTarget("/endpoint/a?style=flat&labelColor=red&label_color=blue&x=1");
  // Two, although three known parameters are written: the second spelling of the label colour is
  // not noted again, and x is in no table. This has to hold before the entries are indexed.
  ASSERT_EQ(r.given.size(), 2u);
  EXPECT_EQ(r.given[0]->name, "style");
  // Noted under the table's name even though the URL wrote labelColor first. The value is still
  // the later one, blue.
  EXPECT_EQ(r.given[1]->name, "label_color");
  EXPECT_EQ(r.request.label_color, "blue");
}
