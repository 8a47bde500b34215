// Answers without a network: entity tags and their matching, and that the
// answer to a badge URL carries the library's bytes for that badge.
#include <gtest/gtest.h>

#include <string>

#include "emblemwright/render.hpp"
#include "respond.hpp"

namespace {

using emblem::serve::answer;
using emblem::serve::entityTag;
using emblem::serve::noneMatchNames;
using emblem::serve::parseHead;
using emblem::serve::ServiceConfig;

TEST(Respond, EntityTagsAreQuotedHashesOfTheBytes) {
  // XXH64's known answers; a badge is hashed through its 32-byte lanes.
  EXPECT_EQ(entityTag(""), "\"ef46db3751d8e999\"");
  EXPECT_EQ(entityTag("a"), "\"d24ec4f1a98c6e5b\"");
  EXPECT_EQ(entityTag("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUV"), "\"ccd0efa35257ee0a\"");
  EXPECT_NE(entityTag("<svg/>"), entityTag("<svg />"));
}

TEST(Respond, IfNoneMatchListsAreMatchedWeakly) {
  const std::string tag = "\"0123456789abcdef\"";
  struct Case {
    int line;
    std::string field;
    bool matches;
  };
  const Case kCases[] = {
      {__LINE__, tag, true},
      {__LINE__, "W/" + tag, true},
      {__LINE__, "*", true},
      {__LINE__, "\"other\", " + tag, true},
      {__LINE__, "\"other\" ,W/" + tag + " ", true},
      {__LINE__, "\"other\"", false},
      {__LINE__, "0123456789abcdef", false},  // unquoted
      {__LINE__, "\"0123456789abcdef", false},
      {__LINE__, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(noneMatchNames(c.field, tag), c.matches);
  }
}

std::string answerTo(const std::string& request, const ServiceConfig& config = {}) {
  const auto parse = parseHead(request);
  EXPECT_EQ(parse.status, emblem::serve::HeadStatus::complete);
  std::string out;
  answer(parse.head, false, config, "Wed, 30 Dec 2026 10:00:00 GMT", out);
  return out;
}

TEST(Respond, HeadIsGetWithoutTheBody) {
  const std::string get = answerTo("GET /badge/a/b HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::string head = answerTo("HEAD /badge/a/b HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::size_t end = get.find("\r\n\r\n") + 4;
  EXPECT_EQ(head, get.substr(0, end));
  EXPECT_EQ(
      get.substr(end),
      emblemwright::toSvg(emblemwright::makeBadge(emblem::resolve({.label = "a", .value = "b"}).options),
                          emblemwright::Revision::fitted));
}

TEST(Respond, UnknownIconsAreRefusedAndKnownOnesAreTheOperatorsFiles) {
  ServiceConfig config;
  const auto icons = std::make_shared<emblem::IconFolder>();
  icons->add({"logo", "icons/logo.png", {}, {}});
  config.icons = icons;
  const std::string unknown = answerTo("GET /badge/a/b?icon=..%2Fetc%2Fpasswd HTTP/1.1\r\nHost: x\r\n\r\n",
                                       config);
  EXPECT_EQ(unknown.substr(0, 12), "HTTP/1.1 400");
  // The known name reaches the library as the operator's path; that file
  // does not exist here, which the client learns only as a 500.
  const std::string known = answerTo("GET /badge/a/b?icon=logo HTTP/1.1\r\nHost: x\r\n\r\n", config);
  EXPECT_EQ(known.substr(0, 12), "HTTP/1.1 500");
  EXPECT_EQ(known.find("icons/logo.png"), std::string::npos);
}

}  // namespace

namespace {

TEST(Respond, CachedAnswersAreTheDrawnOnes) {
  emblem::serve::BadgeCache cache(1 << 20);
  const ServiceConfig config;
  const auto answerWith = [&](const std::string& request, emblem::serve::BadgeCache* c) {
    const auto parse = parseHead(request);
    std::string out;
    answer(parse.head, false, config, "Wed, 30 Dec 2026 10:00:00 GMT", out, c);
    return out;
  };
  const std::string get = "GET /badge/a/b/red HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string drawn = answerWith(get, nullptr);
  EXPECT_EQ(answerWith(get, &cache), drawn);  // drawn, not kept yet
  EXPECT_EQ(cache.find("/badge/a/b/red"), nullptr);
  EXPECT_EQ(answerWith(get, &cache), drawn);  // drawn again, and kept
  ASSERT_NE(cache.find("/badge/a/b/red"), nullptr);
  EXPECT_EQ(answerWith(get, &cache), drawn);  // from the cache
  // The method is still checked, and HEAD and 304 still apply.
  EXPECT_EQ(answerWith("POST /badge/a/b/red HTTP/1.1\r\nHost: x\r\n\r\n", &cache).substr(0, 12),
            "HTTP/1.1 405");
  EXPECT_EQ(answerWith("HEAD /badge/a/b/red HTTP/1.1\r\nHost: x\r\n\r\n", &cache),
            drawn.substr(0, drawn.find("\r\n\r\n") + 4));
  const std::string tag = cache.find("/badge/a/b/red")->tag;
  EXPECT_EQ(answerWith("GET /badge/a/b/red HTTP/1.1\r\nHost: x\r\nIf-None-Match: " + tag + "\r\n\r\n", &cache)
                .substr(0, 12),
            "HTTP/1.1 304");
  // Errors are not kept.
  for (int i = 0; i < 2; ++i) answerWith("GET /badge/a/b/nocolour HTTP/1.1\r\nHost: x\r\n\r\n", &cache);
  EXPECT_EQ(cache.find("/badge/a/b/nocolour"), nullptr);
}

TEST(Respond, TheCacheStaysWithinItsBudget) {
  emblem::serve::BadgeCache cache(64 * 1024);
  for (int i = 0; i < 1000; ++i) {
    for (int twice = 0; twice < 2; ++twice)  // kept the second time
      cache.put("/badge/n/" + std::to_string(i), {std::string(1000, 'x'), "\"t\"", 300});
  }
  int kept = 0;
  for (int i = 0; i < 1000; ++i) kept += cache.find("/badge/n/" + std::to_string(i)) != nullptr;
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 64);
  EXPECT_NE(cache.find("/badge/n/999"), nullptr);          // the newest survive a reset
  for (int twice = 0; twice < 2; ++twice)
    cache.put("/big", {std::string(8 * 1024, 'x'), "\"t\"", 300});  // over a sixteenth of the budget
  EXPECT_EQ(cache.find("/big"), nullptr);
}

// A flood of URLs asked for once used to start the cache over every few
// hundred badges, so the popular ones were drawn again and again.
TEST(Respond, UrlsAskedForOnceDoNotPushOutTheOthers) {
  emblem::serve::BadgeCache cache(64 * 1024);
  for (int twice = 0; twice < 2; ++twice)
    cache.put("/badge/popular/1", {std::string(1000, 'x'), "\"t\"", 300});
  ASSERT_NE(cache.find("/badge/popular/1"), nullptr);
  for (int i = 0; i < 10000; ++i)
    cache.put("/badge/once/" + std::to_string(i), {std::string(1000, 'x'), "\"t\"", 300});
  EXPECT_NE(cache.find("/badge/popular/1"), nullptr);
  EXPECT_EQ(cache.find("/badge/once/9999"), nullptr);
}

}  // namespace
