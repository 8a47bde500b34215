// README badge URLs against the real service: every path form and query
// parameter people write gives the bytes emblem writes for the same badge,
// cacheSeconds sets max-age within the operator's bounds, and a value that
// cannot be used is a 400 badge saying which parameter and why.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emblemwright/svgtext/base64.hpp"
#include "files.hpp"

#include "run_program.hpp"
#include "service.hpp"

namespace {

using servetest::curl;
using servetest::Response;
using servetest::Service;

std::string emblemOut(const std::vector<std::string>& args) {
  const auto run = testsupport::runProgram(EMBLEM, args, ".");
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

Response fetch(const Service& service, const std::string& target) {
  // No globbing: README URLs hold brackets and braces as they are.
  return curl({"--globoff", service.url(target)});
}

class UrlTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new Service({"--max-age", "300", "--access-log", "off"}); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  static const Service& service() { return *service_; }
  static inline Service* service_ = nullptr;
};

TEST_F(UrlTest, ReadmeUrlsGiveTheBytesEmblemWrites) {
  struct Case {
    int line;
    std::string target;
    std::vector<std::string> args;  // emblem's arguments for the same badge
  };
  const Case kCases[] = {
      {__LINE__, "/badge/build-passing-brightgreen", {"build", "passing", "--color", "brightgreen"}},
      {__LINE__, "/badge/Blog-blue", {"--label=", "--value=Blog", "--color=blue"}},
      {__LINE__, "/badge/v1.0.0-orange.svg", {"--label=", "--value=v1.0.0", "--color=orange"}},
      {__LINE__, "/badge/coverage-93%25-yellowgreen", {"coverage", "93%", "--color", "yellowgreen"}},
      {__LINE__, "/badge/license/MIT/blue.svg", {"license", "MIT", "--color", "blue"}},
      {__LINE__, "/badge/my__project-v1.0--beta-orange", {"my_project", "v1.0-beta", "--color", "orange"}},
      {__LINE__, "/badge/hello%20world-big_deal-green", {"hello world", "big deal", "--color", "green"}},
      {__LINE__, "/badge/a_b-c-red?label=build", {"build", "c", "--color", "red"}},
      {__LINE__, "/badge/x-only-red?label=", {"--label=", "--value=only", "--color=red"}},
      {__LINE__, "/badge/status-ok-red?color=green", {"status", "ok", "--color", "green"}},
      {__LINE__,
       "/badge/a-b-blue?style=for-the-badge",
       {"a", "b", "--color", "blue", "--style", "for-the-badge"}},
      {__LINE__,
       "/badge/stars-1.2k-blue?style=social",
       {"stars", "1.2k", "--color", "blue", "--style", "social"}},
      {__LINE__,
       "/badge/a-b-blue?labelColor=%23e05d44",
       {"a", "b", "--color", "blue", "--label-color", "#e05d44"}},
      {__LINE__,
       "/badge/a-b-blue?label_color=black",
       {"a", "b", "--color", "blue", "--label-color", "black"}},
      {__LINE__, "/badge/rgb-c-rgb(0,128,255)", {"rgb", "c", "--color", "rgb(0,128,255)"}},
      {__LINE__, "/badge/hsl-c-hsl(120,100%25,25%25)", {"hsl", "c", "--color", "#008000"}},
      {__LINE__, "/badge/a-b-blue?utm_source=readme&v=2", {"a", "b", "--color", "blue"}},
      {__LINE__,
       "/badge/a-b-blue?link=https%3A%2F%2Fexample.org&link=docs",
       {"a", "b", "--color", "blue", "--link", "https://example.org", "--link", "docs"}},
      {__LINE__,
       "/badge/a/b?title=Build%20status&aria&idSuffix=x1",
       {"a", "b", "--title", "Build status", "--aria", "--id-suffix", "x1"}},
      {__LINE__, "/badge/a/b?message=c&shadow=true", {"a", "c", "--shadow"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Response r = fetch(service(), c.target);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, emblemOut(c.args));
  }
}

// Logos as README URLs ask for them: a brand icon by name (the set the
// service loaded at start-up), its colour, a data: URI pasted whole.
TEST_F(UrlTest, LogosByNameAndByDataUri) {
  const std::string png = testsupport::readFile(EMBLEMWRIGHT_FIXTURES "/icon.png");
  const std::string uri = "data:image/png;base64," + svgtext::encode(png, 0, "");
  std::string inUrl;  // as a URL holds it: '/' and '=' as they are, '+' too
  for (const char c : uri) inUrl += c == ';' ? std::string("%3B") : std::string(1, c);
  const Response drawnPng = fetch(service(), "/badge/png-logo-blue?logo=" + inUrl + "&logoWidth=20");
  EXPECT_EQ(drawnPng.status, 200) << drawnPng.body;
  EXPECT_EQ(drawnPng.body,
            emblemOut({"png", "logo", "--color", "blue", "--logo", uri, "--logo-width", "20"}));

  const bool haveSet = std::filesystem::exists(std::filesystem::path(EMBLEM).parent_path() /
                                               "../share/emblemwright/icons/index.tsv");
  if (!haveSet) GTEST_SKIP() << "the icon set is not fetched (icons/fetch.sh)";
  for (const std::string& query : {std::string("logo=github&logoColor=white"), std::string("logo=GitHub"),
                                   std::string("logo=c%2B%2B&logo_color=brand")}) {
    SCOPED_TRACE(query);
    const Response r = fetch(service(), "/badge/code-here-blue?" + query);
    EXPECT_EQ(r.status, 200) << r.body;
    std::vector<std::string> args = {"code", "here", "--color", "blue"};
    if (query.starts_with("logo=github"))
      args.insert(args.end(), {"--logo", "github", "--logo-color", "white"});
    if (query == "logo=GitHub") args.insert(args.end(), {"--logo", "GitHub"});
    if (query.starts_with("logo=c%2B")) args.insert(args.end(), {"--logo", "c++", "--logo-color", "brand"});
    EXPECT_EQ(r.body, emblemOut(args));
  }
  const Response unknown = fetch(service(), "/badge/a/b?logo=githb");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_NE(unknown.body.find("invalid logo &apos;githb&apos;: no such named icon"), std::string::npos)
      << unknown.body;
}

// The operator's --icons folder: its SVG and PNG files are logos by name,
// in any case, and shadow the set's icons of that slug under every name the
// set knows them by; they keep their own colours unless one is asked. A
// file that is no image stops the service before it listens.
TEST(OperatorIcons, AreLogosByNameAndShadowTheSet) {
  testsupport::TempDir icons;
  const std::string square =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#123456" d="M1 1h22v22H1z"/></svg>)";
  const std::string circle =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><circle cx="12" cy="12" r="9"/></svg>)";
  const std::string png = testsupport::readFile(EMBLEMWRIGHT_FIXTURES "/icon.png");
  testsupport::writeFile(icons.file("github.svg"), square);
  testsupport::writeFile(icons.file("Mark.png"), png);
  testsupport::writeFile(icons.file("nodedotjs.svg"), circle);
  const auto uriOf = [](std::string_view type, const std::string& bytes) {
    return "data:image/" + std::string(type) + ";base64," + svgtext::encode(bytes, 0, "");
  };
  const std::string squareUri = uriOf("svg+xml", square), pngUri = uriOf("png", png);
  const bool haveSet = std::filesystem::exists(std::filesystem::path(EMBLEM).parent_path() /
                                               "../share/emblemwright/icons/index.tsv");
  Service service({"--icons", icons.path(), "--access-log", "off"});
  struct Case {
    int line;
    std::string query;
    std::vector<std::string> args;  // emblem's logo arguments for the same badge
    bool needsSet = false;
  };
  const Case kCases[] = {
      {__LINE__, "logo=github", {"--logo", squareUri}},
      {__LINE__, "logo=GitHub", {"--logo", squareUri}},
      {__LINE__, "logo=github&logoColor=brand", {"--logo", squareUri}},
      {__LINE__, "logo=github&logoColor=red", {"--logo", squareUri, "--logo-color", "red"}},
      {__LINE__, "logo=mark", {"--logo", pngUri}},
      {__LINE__, "logo=MARK&logoColor=red", {"--logo", pngUri}},  // pixels take no colour
      {__LINE__, "icon=GITHUB", {"--icon", icons.file("github.svg")}},
      {__LINE__, "logo=Node.js", {"--logo", uriOf("svg+xml", circle)}, true},
      {__LINE__, "logo=gitlab", {"--logo", "gitlab"}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    if (c.needsSet && !haveSet) continue;
    const Response r = fetch(service, "/badge/a-b-blue?" + c.query);
    EXPECT_EQ(r.status, 200) << r.body;
    std::vector<std::string> args = {"a", "b", "--color", "blue"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(r.body, emblemOut(args));
  }
  // Names only: a path, or a file's name with its ending, is no icon.
  for (const char* query : {"logo=github.svg", "logo=..%2Fgithub", "icon=github.svg", "icon=..%2Fgithub"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(fetch(service, std::string("/badge/a-b-blue?") + query).status, 400);
  }
  // The exact layouts embed icons as PNG: an SVG icon is refused there, a
  // PNG one drawn.
  const Response svgInR2 = fetch(service, "/badge/a-b-blue?icon=github&layout=r2");
  EXPECT_EQ(svgInR2.status, 400);
  EXPECT_NE(svgInR2.body.find("layouts r1-r3 take PNG icons only"), std::string::npos) << svgInR2.body;
  EXPECT_EQ(fetch(service, "/badge/a-b-blue?icon=mark&layout=r2").status, 200);

  testsupport::writeFile(icons.file("page.svg"), "<html><body>hello</body></html>");
  const auto refused = testsupport::runProgram(
      EMBLEM, {"serve", "--listen", "127.0.0.1:0", "--icons", icons.path()}, ".");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')), "emblem serve: invalid --icons '" + icons.path() +
                                                               "': `" + icons.file("page.svg") +
                                                               "` is not an image (found HTML)");
}

// A .png path is the same badge drawn as PNG, with an ETag of its own.
TEST_F(UrlTest, PngPathsGiveThePictureOfTheBadge) {
  const Response svg = fetch(service(), "/badge/build-passing-green.svg");
  const Response png = fetch(service(), "/badge/build-passing-green.png");
  ASSERT_EQ(png.status, 200) << png.body;
  EXPECT_EQ(png.header("content-type"), "image/png");
  EXPECT_EQ(png.body, emblemOut({"build", "passing", "--color", "green", "--format", "png"}));
  EXPECT_NE(png.header("etag"), svg.header("etag"));
  EXPECT_EQ(fetch(service(), "/badge/build/passing/green.png?pngScale=1").body,
            emblemOut({"build", "passing", "--color", "green", "--format", "png", "--png-scale", "1"}));
  const Response revalidated = curl(
      {"--header", "If-None-Match: " + png.header("etag"), service().url("/badge/build-passing-green.png")});
  EXPECT_EQ(revalidated.status, 304);
  EXPECT_EQ(fetch(service(), "/badge/a/b.png?png_scale=9").status, 400);
}

TEST_F(UrlTest, CacheSecondsSetsMaxAgeWithinTheOperatorsBounds) {
  struct Case {
    int line;
    std::string query;
    std::string cacheControl;
  };
  const Case kCases[] = {
      {__LINE__, "", "public, max-age=300"},
      {__LINE__, "?cacheSeconds=3600", "public, max-age=3600"},
      {__LINE__, "?cache_seconds=3600", "public, max-age=3600"},
      {__LINE__, "?cacheSeconds=10", "public, max-age=300"},        // never below --max-age
      {__LINE__, "?cacheSeconds=999999", "public, max-age=86400"},  // never above a day
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Twice: the second comes from the worker's cache of drawn badges.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(fetch(service(), "/badge/a/b" + c.query).header("cache-control"), c.cacheControl);
    }
  }
}

TEST_F(UrlTest, ValuesThatCannotBeUsedSayWhichAndWhy) {
  struct Case {
    int line;
    std::string target;
    std::string said;  // as the badge's text holds it, escaped
  };
  const Case kCases[] = {
      {__LINE__, "/badge/a-b-nocolour", "invalid color &apos;nocolour&apos;: not a colour"},
      {__LINE__, "/badge/a/b?labelColor=bluish", "invalid labelColor &apos;bluish&apos;: not a colour"},
      {__LINE__, "/badge/a/b?style=round", "invalid style &apos;round&apos;: not a style"},
      {__LINE__, "/badge/a/b?cacheSeconds=soon", "invalid cacheSeconds &apos;soon&apos;"},
      {__LINE__, "/badge/a/b?link=javascript:alert(1)", "invalid link &apos;javascript:alert(1)&apos;"},
      {__LINE__, "/badge/-red", "label and message are both empty"},
      {__LINE__, "/badge/a/b?aria=perhaps", "invalid aria &apos;perhaps&apos;: neither true nor false"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Response r = fetch(service(), c.target);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.header("content-type"), "image/svg+xml; charset=utf-8");
    EXPECT_EQ(r.header("cache-control"), "no-store");
    EXPECT_NE(r.body.find(c.said), std::string::npos) << r.body;
  }
}

}  // namespace
