// The real service on a loopback port, asked by curl and by raw sockets:
// every route and status, caching, HEAD, pipelining, the limits, slow
// clients, draining, and the access log.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emblemwright/render.hpp"
#include "files.hpp"
#include "request.hpp"
#include "run_program.hpp"
#include "service.hpp"

namespace {

using servetest::curl;
using servetest::RawClient;
using servetest::Response;
using servetest::Service;
using namespace std::chrono_literals;

// The bytes the real `emblem` program writes to standard output for the
// same badge.
std::string emblemBytes(const emblem::BadgeRequest& request) {
  // --name=VALUE, so that a text starting with a dash stays a text.
  std::vector<std::string> args = {"--label=" + request.label, "--value=" + request.value};
  // An unset option is left out, so the program's own default applies; one set to an empty text is
  // still passed, as "--icon=".
  const auto add = [&](const char* option, const std::optional<std::string>& v) {
    if (v) args.push_back(std::string(option) + "=" + *v);
  };
  add("--color", request.color);
  add("--label-color", request.label_color);
  add("--text-color", request.text_color);
  add("--label-text-color", request.label_text_color);
  add("--style", request.style);
  add("--icon", request.icon);
  add("--font", request.font);
  add("--font-size", request.font_size);
  add("--width", request.width);
  add("--layout", request.layout);
  if (request.shadow) args.push_back("--shadow");
  const auto run = testsupport::runProgram(EMBLEM, args, ".");
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The target goes in as written, so callers do their own percent-encoding. With no Connection
// field, HTTP/1.1 keeps the connection open for the next request.
std::string get(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// One service, started once, serves every test of this fixture. Its counters and connections are
// therefore shared, and a test that stops the service or needs other options starts its own.
class ServiceTest : public testing::Test {
 protected:
  // 123 differs from the default of 300, so finding it in an answer shows that the option took
  // effect.
  static void SetUpTestSuite() { service_ = new Service({"--max-age", "123", "--access-log", "off"}); }
  // Deleting the object kills and reaps the process; no graceful stop is tested here.
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  static Service& service() { return *service_; }
  static inline Service* service_ = nullptr;
};

// Separates two kinds of failure. A path that has the form of a badge but holds a bad value gives
// 400 with a drawn badge, so that an image still appears where one was asked for; a path that fits
// no route gives 404 in plain text.
TEST_F(ServiceTest, EveryRouteAndStatus) {
  struct Case {
    int line;
    std::string target;
    int status;
    std::string contentType;
  };
  const std::string svg = "image/svg+xml; charset=utf-8";
  const std::string text = "text/plain; charset=utf-8";
  // "/badge/a-b" has two parts where the dashed form needs three, and "/badge/a/b/c/d" has one too
  // many, so neither is a badge route. A bad escape (%zz) and a byte that is not UTF-8 (%ff) do
  // reach the badge route and are its 400s.
  const Case kCases[] = {
      {__LINE__, "/badge/build/passing/green", 200, svg},
      {__LINE__, "/badge/build/passing/green.svg", 200, svg},
      {__LINE__, "/badge/build/passing", 200, svg},
      {__LINE__, "/badge/build-passing-green", 200, svg},
      {__LINE__, "/badge/build-passing-green.svg?style=plastic", 200, svg},
      {__LINE__, "/badge/a/b/nocolour", 400, svg},
      {__LINE__, "/badge/a/b?font_size=1000", 400, svg},
      {__LINE__, "/badge/a/b?style=round", 400, svg},
      {__LINE__, "/badge/a/b?layout=r9", 400, svg},
      {__LINE__, "/badge/a%zz/b", 400, svg},
      {__LINE__, "/badge/a%ff/b", 400, svg},
      {__LINE__, "/badge/a/b?icon=logo", 400, svg},  // no --icons: no icon has a name
      {__LINE__, "/badge/a-b", 404, text},
      {__LINE__, "/badge/a/b/c/d", 404, text},
      {__LINE__, "/", 404, text},
      {__LINE__, "/favicon.ico", 404, text},
      {__LINE__, "/healthz", 200, text},
      {__LINE__, "/metrics", 200, "text/plain; version=0.0.4; charset=utf-8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Response r = curl({service().url(c.target)});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.header("content-type"), c.contentType);
    // curl's body is measured, so a length counted in characters instead of bytes would show here.
    EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
  }
}

// Holds the service to the command-line program byte for byte: each target is paired with the
// request it should decode to, and that request is drawn by a separate run of the program.
TEST_F(ServiceTest, BadgesAreTheBytesEmblemWrites) {
  struct Case {
    int line;
    std::string target;
    emblem::BadgeRequest request;
  };
  // In the dashed form an underscore is a space, a double dash is a dash and the .svg ending is
  // dropped: "my_label-a--b-%23e05d44.svg" gives "my label", "a-b" and "#e05d44". The query takes
  // both labelColor and label_color for the same field.
  const Case kCases[] = {
      {__LINE__, "/badge/build/passing/green", {.label = "build", .value = "passing", .color = "green"}},
      {__LINE__, "/badge/build/passing", {.label = "build", .value = "passing"}},
      {__LINE__,
       "/badge/my_label-a--b-%23e05d44.svg",
       {.label = "my label", .value = "a-b", .color = "#e05d44"}},
      {__LINE__,
       "/badge/caf%C3%A9/%3Cok%3E?style=flat-square&labelColor=333",
       {.label = "caf\xc3\xa9", .value = "<ok>", .label_color = "333", .style = "flat-square"}},
      {__LINE__,
       "/badge/v/1.0/blue?label_color=black&layout=r2&font_size=14",
       {.label = "v",
        .value = "1.0",
        .color = "blue",
        .label_color = "black",
        .font_size = "14",
        .layout = "r2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(curl({service().url(c.target)}).body, emblemBytes(c.request));
  }
}

TEST_F(ServiceTest, ErrorBadgesSayWhatIsWrong) {
  const Response r = curl({service().url("/badge/a/b/nocolour")});
  // The quotes appear as &apos; because the message is text inside the SVG.
  EXPECT_NE(r.body.find("invalid color &apos;nocolour&apos;"), std::string::npos);
  EXPECT_EQ(r.body.find("expected"), std::string::npos);  // no list of what is accepted
  // An error must not stay in a cache, unlike a drawn badge, which may be kept for max-age.
  EXPECT_EQ(r.header("cache-control"), "no-store");
  EXPECT_NE(curl({service().url("/badge/a%ff/b")}).body.find("invalid UTF-8"), std::string::npos);
}

TEST_F(ServiceTest, CachingHeadersAndRevalidation) {
  const std::string url = service().url("/badge/build/passing/green");
  const Response first = curl({url});
  EXPECT_EQ(first.header("cache-control"), "public, max-age=123");
  const std::string tag = first.header("etag");
  // Two quotes around 16 characters.
  ASSERT_EQ(tag.size(), 18u);
  EXPECT_EQ(tag.front(), '"');
  // The tag has to follow the content: the same badge asked for again keeps it, and another badge
  // gets a different one. Otherwise a cache would refetch without need or keep a stale image.
  EXPECT_EQ(curl({url}).header("etag"), tag);
  EXPECT_NE(curl({service().url("/badge/build/failing/red")}).header("etag"), tag);

  // The forms If-None-Match may take: the tag itself, its weak form, a list with the tag in second
  // place, and a star that matches whatever is there.
  for (const std::string& field : {tag, "W/" + tag, "\"x\", " + tag, std::string("*")}) {
    SCOPED_TRACE(field);
    const Response again = curl({"--header", "If-None-Match: " + field, url});
    EXPECT_EQ(again.status, 304);
    // A 304 has no body, yet repeats the tag and the lifetime so that the cache can renew what it
    // holds.
    EXPECT_EQ(again.body, "");
    EXPECT_EQ(again.header("etag"), tag);
    EXPECT_EQ(again.header("cache-control"), "public, max-age=123");
  }
  // A tag that does not match brings the whole answer again.
  EXPECT_EQ(curl({"--header", "If-None-Match: \"stale\"", url}).status, 200);
}

// The length must be that of the body GET would send, although HEAD sends none; a fixed 0 would
// fail the comparison.
TEST_F(ServiceTest, HeadGivesTheHeadersOfGet) {
  const std::string url = service().url("/badge/build/passing/green");
  const Response got = curl({url});
  // curl writes the head where a body would go; that no body follows is
  // shown by the pipelining test, where the next answer starts right after.
  const Response head = curl({"--head", url});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), got.header("content-length"));
  EXPECT_EQ(head.header("etag"), got.header("etag"));
  EXPECT_EQ(head.header("content-type"), got.header("content-type"));
}

// A refused method is told which ones are accepted, in Allow. The path is a valid badge, so the
// method alone is the cause.
TEST_F(ServiceTest, OtherMethodsAre405) {
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    SCOPED_TRACE(method);
    const Response r = curl({"--request", method, service().url("/badge/a/b")});
    EXPECT_EQ(r.status, 405);
    EXPECT_EQ(r.header("allow"), "GET, HEAD");
  }
  // A body is never read: the answer comes, then the connection closes.
  RawClient raw(service().port());
  // The five bytes of the body are left unread. On a connection that stayed open, "hello" would be
  // taken for the start of the next request, so the answer has to say close and mean it.
  raw.send("POST /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello");
  const auto answers = raw.readResponses(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 405);
  EXPECT_EQ(answers[0].header("connection"), "close");
  EXPECT_TRUE(raw.closedWithin(2s));
}

TEST_F(ServiceTest, LongTargetsAre414AndLargeHeaders431) {
  // "/badge/a/" is 9 characters, so the target is exactly 8192 long and still accepted; one more
  // "b" makes 8193 and gives 414.
  const std::string longest = "/badge/a/" + std::string(8192 - 9, 'b');
  EXPECT_EQ(curl({service().url(longest)}).status, 200);
  EXPECT_EQ(curl({service().url(longest + "b")}).status, 414);
  // Two such fields, with curl's own, come to a little over 16,000 bytes and stay under the 16,384
  // allowed; a third takes them past 24,000.
  const std::string big(8000, 'v');
  EXPECT_EQ(curl({"--header", "X-A: " + big, "--header", "X-B: " + big, service().url("/healthz")}).status,
            200);
  EXPECT_EQ(curl({"--header", "X-A: " + big, "--header", "X-B: " + big, "--header", "X-C: " + big,
                  service().url("/healthz")})
                .status,
            431);
  // Known as soon as the limit is passed, before the head ends.
  RawClient raw(service().port());
  // No space or line end follows, so the service can judge by length alone: the target has 9001
  // characters so far.
  raw.send("GET /" + std::string(9000, 'x'));
  const auto answers = raw.readResponses(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 414);
  EXPECT_TRUE(raw.closedWithin(2s));
}

// After a head that cannot be parsed, the start of the next request is unknown, so each of these
// answers is followed by a close. A well-formed request with a bad badge value keeps its
// connection, as the pipelining test shows.
TEST_F(ServiceTest, MalformedRequestsAre400AndClose) {
  // The last case contains zero bytes, so its length of 15 is given explicitly; without it the
  // string would end at the first zero.
  const std::string kCases[] = {
      "GET /healthz\r\n\r\n",
      "GET /healthz HTTP/9.9\r\n\r\n",
      "GET /healthz HTTP/1.1\r\nNo colon here\r\n\r\n",
      "GET /healthz HTTP/1.1\r\nA: b\r\n folded\r\n\r\n",
      std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15),  // TLS to a plain port
  };
  for (const std::string& bytes : kCases) {
    SCOPED_TRACE(bytes);
    RawClient raw(service().port());
    raw.send(bytes);
    const auto answers = raw.readResponses(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 400);
    EXPECT_TRUE(raw.closedWithin(2s));
  }
}

TEST_F(ServiceTest, RandomBytesNeverStopTheService) {
  std::uint32_t state = 12345;  // a fixed sequence, so a failure repeats
  // Sizes run from 1000 bytes to 58,000 in the last round, on both sides of the head limits.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(static_cast<std::size_t>(1000 + round * 3000), '\0');
    for (char& c : bytes) {
      // Unsigned arithmetic wraps at 32 bits, which is well defined. The top byte is used because
      // the low bits of such a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      c = static_cast<char>(state >> 24);
    }
    if (round % 2 == 1) bytes = "GET /" + bytes;  // past the method, into the target
    RawClient raw(service().port());
    // The result is not checked: the service may close before it has taken all the bytes.
    raw.send(bytes);
    // An error answer before the close is allowed but not required; what counts is that the
    // connection ends.
    EXPECT_TRUE(raw.closedWithin(3s));
  }
  // The same process still answers after all the rounds.
  EXPECT_EQ(curl({service().url("/healthz")}).status, 200);
}

// Sends six requests in one go, with a 404 and a 400 among them, so the order of the answers shows
// in their contents and an error in the middle must not cut off those behind it.
TEST_F(ServiceTest, PipelinedRequestsAreAnsweredInOrder) {
  RawClient raw(service().port());
  const std::string targets[] = {"/badge/one/1/red", "/healthz", "/nope", "/badge/two/2/blue",
                                 "/badge/a/b/nocolour"};
  std::string all;
  for (const std::string& t : targets) all += get(t);
  all += "HEAD /badge/three/3 HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_TRUE(raw.send(all));
  // The sixth flag marks the HEAD request. Without it the parser would wait for a body of the
  // stated length, and the sixth answer would be missing.
  const auto answers = raw.readResponses(6, {false, false, false, false, false, true});
  ASSERT_EQ(answers.size(), 6u);
  EXPECT_EQ(answers[0].body, emblemBytes({.label = "one", .value = "1", .color = "red"}));
  EXPECT_EQ(answers[1].body, "ok\n");
  EXPECT_EQ(answers[2].status, 404);
  EXPECT_EQ(answers[3].body, emblemBytes({.label = "two", .value = "2", .color = "blue"}));
  EXPECT_EQ(answers[4].status, 400);
  EXPECT_EQ(answers[5].status, 200);
  EXPECT_EQ(answers[5].body, "");
  // And the connection is still there for more.
  ASSERT_TRUE(raw.send(get("/healthz")));
  // Neither the 404 nor the 400 for a bad colour has closed the connection.
  EXPECT_EQ(raw.readResponses(1).size(), 1u);
}

// The requests fill far more than one head's limit, so the service has to apply its limits to each
// request and not to everything it has received.
TEST_F(ServiceTest, ManyPipelinedRequestsInOneWrite) {
  RawClient raw(service().port());
  std::string all;
  for (int i = 0; i < 300; ++i) all += get("/badge/n/" + std::to_string(i));
  ASSERT_TRUE(raw.send(all));
  const auto answers = raw.readResponses(300, {}, 10s);
  ASSERT_EQ(answers.size(), 300u);
  // Each comparison runs the program once, so nine of the 300 are sampled: 0, 37, 74 and so on up
  // to 296. A lost or swapped answer would shift the later ones.
  for (int i = 0; i < 300; i += 37) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[static_cast<std::size_t>(i)].body,
              emblemBytes({.label = "n", .value = std::to_string(i)}));
  }
}

TEST_F(ServiceTest, Http11NeedsOneHostAndTakesTheAbsoluteForm) {
  struct Case {
    int line;
    std::string request;
    int status;
    std::string body;  // when not empty, the body expected
  };
  // Drawn without a colour, yet also expected for "abs-form-blue.svg": blue gives the same bytes
  // as the default.
  const std::string badge = emblemBytes({.label = "abs", .value = "form"});
  // A second Host field is refused even when it has the same value or another case, and HTTP/1.0
  // may leave the field out. In the absolute form the host is not compared with anything, so
  // badges.example is served too; it still needs a Host field, and without a path it is a 404.
  const Case kCases[] = {
      {__LINE__, "GET /healthz HTTP/1.1\r\n\r\n", 400, "missing Host header\n"},
      {__LINE__, "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400, "more than one Host header\n"},
      {__LINE__, "GET /healthz HTTP/1.1\r\nHost: a\r\nHOST: a\r\n\r\n", 400, "more than one Host header\n"},
      {__LINE__, "GET /healthz HTTP/1.1\r\nHost: a b\r\n\r\n", 400, "malformed Host header\n"},
      {__LINE__, "GET /healthz HTTP/1.0\r\n\r\n", 200, "ok\n"},
      {__LINE__, "GET http://127.0.0.1/badge/abs/form HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200, badge},
      {__LINE__, "GET http://badges.example:8080/badge/abs-form-blue.svg HTTP/1.1\r\nHost: x\r\n\r\n", 200,
       badge},
      {__LINE__, "GET http://127.0.0.1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404, "not found\n"},
      {__LINE__, "GET http://127.0.0.1/badge/abs/form HTTP/1.1\r\n\r\n", 400, "missing Host header\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    RawClient raw(service().port());
    ASSERT_TRUE(raw.send(c.request));
    const auto answers = raw.readResponses(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, c.status);
    EXPECT_EQ(answers[0].body, c.body);
    if (c.status == 400) {
      EXPECT_TRUE(raw.closedWithin(2s));
    }
  }
}

// Three requests on one socket show that HTTP/1.1 stays open by default.
TEST_F(ServiceTest, KeepAliveAndConnectionClose) {
  RawClient raw(service().port());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(raw.send(get("/healthz")));
    const auto answers = raw.readResponses(1);
    ASSERT_EQ(answers.size(), 1u);
    // An open connection is not announced: the field is absent, which header() gives as an empty
    // string.
    EXPECT_EQ(answers[0].header("connection"), "");
  }
  raw.send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto last = raw.readResponses(1);
  ASSERT_EQ(last.size(), 1u);
  // The client's wish to close is confirmed in the answer before the connection ends.
  EXPECT_EQ(last[0].header("connection"), "close");
  EXPECT_TRUE(raw.closedWithin(2s));

  RawClient old(service().port());  // HTTP/1.0 closes unless asked not to
  old.send("GET /healthz HTTP/1.0\r\n\r\n");
  EXPECT_EQ(old.readResponses(1).size(), 1u);
  EXPECT_TRUE(old.closedWithin(2s));
}

TEST_F(ServiceTest, MetricsCountRequestsByRouteAndStatus) {
  // These two requests make sure both series exist, whichever tests ran before this one or were
  // left out.
  curl({service().url("/badge/m/1")});
  curl({service().url("/nothing-here")});
  const std::string m = curl({service().url("/metrics")}).body;
  EXPECT_NE(m.find("# TYPE emblem_http_requests_total counter"), std::string::npos);
  // The text ends before the number, because other tests on the shared service have added to the
  // count.
  EXPECT_NE(m.find("emblem_http_requests_total{route=\"badge\",status=\"200\"} "), std::string::npos);
  EXPECT_NE(m.find("emblem_http_requests_total{route=\"none\",status=\"404\"} "), std::string::npos);
  EXPECT_NE(m.find("# TYPE emblem_http_request_duration_seconds histogram"), std::string::npos);
  EXPECT_NE(m.find("emblem_http_request_duration_seconds_bucket{le=\"+Inf\"} "), std::string::npos);
  EXPECT_NE(m.find("emblem_connections_open 1\n"), std::string::npos);  // this one
}

TEST(Service, SlowClientsAreDroppedWhileOthersAreServed) {
  // The two timeouts differ, and each part of the test runs into one of them: the slow head into
  // 1.5 seconds, the idle connection into 0.6.
  Service service({"--header-timeout", "1.5", "--idle-timeout", "0.6", "--access-log", "off"});
  RawClient slow(service.port());
  const std::string head = get("/healthz");
  bool dropped = false;
  // One byte a second, for longer than the header-read timeout allows.
  for (std::size_t i = 0; i < head.size() && !dropped; ++i) {
    // A failed send means the service has already closed the connection.
    if (!slow.send(head.substr(i, 1))) break;
    const Response other = curl({service.url("/badge/fast/yes")});
    EXPECT_EQ(other.status, 200);
    // The wait also sets the pace of one byte a second. The close is due after about 1.5 seconds,
    // so within the second or third byte; a timeout that started again with every byte would let
    // the whole head through.
    dropped = slow.closedWithin(1s);
  }
  EXPECT_TRUE(dropped);
  // closedWithin() keeps whatever it receives, so an empty result covers the whole life of the
  // connection.
  EXPECT_EQ(slow.readAll(100ms), "");  // dropped without an answer

  // A kept-alive connection left idle is closed by the idle timeout.
  RawClient idle(service.port());
  idle.send(get("/healthz"));
  EXPECT_EQ(idle.readResponses(1).size(), 1u);
  EXPECT_TRUE(idle.closedWithin(3s));
  const std::string m = curl({service.url("/metrics")}).body;
  // Exactly the slow and the idle connection; the ones curl opened and closed itself must not be
  // counted.
  EXPECT_NE(m.find("emblem_connections_timed_out_total 2\n"), std::string::npos) << m;
}

TEST(Service, ConnectionsOverTheLimitAre503) {
  Service service({"--max-connections", "2", "--access-log", "off"});
  RawClient a(service.port()), b(service.port());
  // Both must have been answered before the third connects, which shows that they are accepted and
  // counted.
  a.send(get("/healthz"));
  b.send(get("/healthz"));
  ASSERT_EQ(a.readResponses(1).size(), 1u);
  ASSERT_EQ(b.readResponses(1).size(), 1u);
  RawClient c(service.port());
  // Nothing is sent on this connection: the refusal comes on connecting, without waiting for a
  // request.
  const auto refused = c.readResponses(1);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].status, 503);
  EXPECT_EQ(refused[0].header("retry-after"), "1");
  EXPECT_EQ(refused[0].header("connection"), "close");
  // Written like every other answer.
  EXPECT_EQ(refused[0].header("server"), "emblem");
  EXPECT_EQ(refused[0].header("x-content-type-options"), "nosniff");
  EXPECT_EQ(refused[0].header("cache-control"), "no-store");
  EXPECT_FALSE(refused[0].header("date").empty());
  EXPECT_EQ(refused[0].body, "too many clients\n");
  EXPECT_TRUE(c.closedWithin(2s));
}

// The usual soft limit of open files is far below the default
// --max-connections: the service raises it to the hard limit, and takes no
// more connections than the descriptors then hold, so that one more client
// is told 503 instead of waiting for a descriptor that never frees.
TEST(Service, ConnectionsFitTheOpenFileLimit) {
  // The two limits are far enough apart to tell from the number of connections which of them the
  // service used.
  constexpr std::uint64_t kSoft = 64, kHard = 100;
  Service service({"--threads", "1", "--access-log", "off"}, {.soft = kSoft, .hard = kHard});
  const std::string& line = service.startLine();
  const std::size_t at = line.find(", up to ");
  ASSERT_NE(at, std::string::npos) << line;
  // 8 is the length of ", up to ", so the number starts right behind it.
  const int room = std::stoi(line.substr(at + 8));
  EXPECT_GT(room, static_cast<int>(kSoft) - 10) << line;  // the soft limit was raised
  EXPECT_LT(room, static_cast<int>(kHard)) << line;       // room left for the listener and logs
  EXPECT_NE(line.find("connections (not 10000: the open-file limit is 100)"), std::string::npos) << line;
  const std::string limits = testsupport::readFile("/proc/" + std::to_string(service.pid()) + "/limits");
  // The kernel's own view of the process: the first column is the soft limit, raised from 64 to
  // 100, and the second the hard one.
  EXPECT_NE(limits.find("Max open files            100                  100"), std::string::npos) << limits;

  // A RawClient can be neither copied nor moved, so the vector holds pointers.
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < room; ++i) held.push_back(std::make_unique<RawClient>(service.port()));
  ASSERT_TRUE(held.back()->send(get("/healthz")));
  ASSERT_EQ(held.back()->readResponses(1).size(), 1u);  // the last one that fits is served
  // Three in a row, because a refusal also needs a descriptor for a moment: one that was not given
  // back would leave the next client without an answer.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    RawClient extra(service.port());
    const auto refused = extra.readResponses(1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 503);
    EXPECT_TRUE(extra.closedWithin(2s));
  }
  // A connection that ends makes room again.
  held.front().reset();
  bool served = false;
  // The service learns of the close on its own time, so the first attempts may still get 503. Up
  // to 50 attempts are made, 50 ms apart.
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    RawClient next(service.port());
    next.send(get("/healthz"));
    const auto answers = next.readResponses(1);
    served = answers.size() == 1 && answers[0].status == 200;
    if (!served) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(served);
}

// Kilobytes of the service's resident memory.
long residentKiB(pid_t pid) {
  // The line reads like "VmRSS:     8000 kB". stol skips the blanks after the six characters of
  // the key and stops before the unit. Without such a line the result is -1.
  const std::string status = testsupport::readFile("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

// The first whole number after `key` in `text`, or -1.
long numberAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  // The search starts behind the key, so digits inside the key do not count: in `limits: {cpu:
  // "2", memory:` the 2 is passed over. The unit is ignored as well, so "64Mi" gives 64 and the
  // caller must know that it means MiB.
  const std::size_t digit = text.find_first_of("0123456789", at + key.size());
  return digit == std::string::npos ? -1 : std::stol(text.substr(digit));
}

// A client may hold an unfinished head of up to the limits (a target of
// 8 KiB, 16 KiB of fields) for the header timeout. The deployment's memory
// limit must hold its --max-connections of them, measured on the real
// server, beside its drawn-badge caches.
TEST(Service, TheManifestsMemoryHoldsItsConnectionsAtTheirWorst) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "ASan's shadow memory and redzones are not the service's";
#endif
  const std::string manifest = testsupport::readFile(EMBLEMWRIGHT_SOURCE "/deploy/emblem-serve.yaml");
  // The key includes the quotes and the comma of the argument list, so a mention of the option in
  // running text is not taken for its setting.
  const long maxConnections = numberAfter(manifest, "\"--max-connections\",");
  const long threads = numberAfter(manifest, "\"--threads\",");
  const long limitMiB = numberAfter(manifest, "limits: {cpu: \"2\", memory:");
  ASSERT_GT(maxConnections, 0) << "the manifest must set --max-connections";
  ASSERT_GT(threads, 0);
  ASSERT_GT(limitMiB, 0);

  // A sample large enough to average over; the result is scaled up to the manifest's number of
  // connections below.
  constexpr int kClients = 300;
  // The header timeout is a minute, so the unfinished heads are still held while memory is
  // measured.
  Service service({"--threads", "1", "--header-timeout", "60", "--access-log", "off"});
  // One badge is drawn before the first reading, so that what the service allocates on first use
  // is not charged to the connections.
  curl({service.url("/badge/warm/up")});
  const long before = residentKiB(service.pid());
  // Exactly at both limits: the slash and 8191 letters make 8192, and "Host: x\r\n" (9) with "X: "
  // (3) leaves 16384 - 12 for the value. The head has no end, so the service has to keep it and
  // wait.
  const std::string worst = "GET /" + std::string(8191, 'a') +
                            " HTTP/1.1\r\nHost: x\r\nX: " + std::string(16384 - 12, 'v');
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(clients.back()->send(worst));
  }
  // Read by the service when its memory stops growing.
  long after = residentKiB(service.pid());
  // The service reads at its own pace. Sampling stops when two readings 100 ms apart agree, at the
  // fourth at the earliest, so that a slow start is not taken for the end; 5 seconds is the most.
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(100ms);
    const long now = residentKiB(service.pid());
    if (now == after && i >= 3) break;
    after = now;
  }
  const double perConnectionKiB = static_cast<double>(after - before) / kClients;
  // Each client sent about 24 KiB. A figure below 16 would mean that the heads were dropped or not
  // yet read, and the check on the manifest would pass for no reason.
  EXPECT_GT(perConnectionKiB, 16.0);  // the heads were held, so the measure is real
  const double cachesKiB = static_cast<double>(threads) * 1024;  // --cache-kb's default, per thread
  // With made-up numbers: 8000 KiB at rest, 2 threads and 1000 connections of 30 KiB give 8000 +
  // 2048 + 30,000 = 40,048 KiB, or about 39.1 MiB.
  const double neededMiB = (static_cast<double>(before) + cachesKiB +
                            perConnectionKiB * static_cast<double>(maxConnections)) /
                           1024;
  EXPECT_LE(neededMiB, static_cast<double>(limitMiB))
      << perConnectionKiB << " KiB per connection, " << before << " KiB at rest";
  // A limit of 0 looks at the present state without waiting. A client that had been turned away
  // would have lowered the average.
  for (const auto& c : clients) EXPECT_FALSE(c->closedWithin(0ms));  // none was refused
}

TEST(Service, SilentConnectionsAreHeldOnlyTheHeaderTimeout) {
  // The idle timeout is thirty times the header timeout, so a connection that ends within seconds
  // was ended by the latter.
  Service service({"--header-timeout", "2", "--idle-timeout", "60", "--access-log", "off"});
  RawClient silent(service.port()), late(service.port());
  std::this_thread::sleep_for(1500ms);
  // A first byte late in the header timeout does not start it again: the
  // connection's time runs from its opening, so it ends half a second on,
  // not two.
  ASSERT_TRUE(late.send("GET /healthz HTTP/1.1\r\nHo"));
  // About 1.5 of the 2 seconds are gone, so the close is due in 0.5. A timeout started again by
  // the first byte would end after 2 seconds, beyond the 1.2 allowed here.
  EXPECT_TRUE(late.closedWithin(1200ms));
  EXPECT_TRUE(silent.closedWithin(2s));  // not the idle timeout's minute
  EXPECT_EQ(silent.readAll(100ms), "");
  // Once a request has been answered, waiting for the next is the idle
  // timeout's business.
  RawClient kept(service.port());
  kept.send(get("/healthz"));
  ASSERT_EQ(kept.readResponses(1).size(), 1u);
  // 2.5 seconds is longer than the header timeout, which would have closed the connection if it
  // still applied.
  EXPECT_FALSE(kept.closedWithin(2500ms));
  const std::string m = curl({service.url("/metrics")}).body;
  // The silent and the late connection; the kept one is still open.
  EXPECT_NE(m.find("emblem_connections_timed_out_total 2\n"), std::string::npos) << m;
}

TEST(Service, SigtermDrainsRequestsInFlightThenExits0) {
  Service service({"--drain-seconds", "5", "--access-log", "off"});
  RawClient inFlight(service.port()), idle(service.port());
  idle.send(get("/healthz"));
  ASSERT_EQ(idle.readResponses(1).size(), 1u);
  const std::string head = get("/badge/drain/ok");
  // The 20 characters are "GET /badge/drain/ok " up to and including the space, so the request
  // line itself is unfinished.
  inFlight.send(head.substr(0, 20));  // a request under way
  // Gives the service time to read the fragment; a signal that came first would find this
  // connection as idle as the other.
  std::this_thread::sleep_for(100ms);
  // stop() blocks until the process has ended, and the process waits for this request, so the
  // signal has to come from another thread.
  std::thread stopper([&] { EXPECT_EQ(service.stop(SIGTERM, 5s), 0); });
  EXPECT_TRUE(idle.closedWithin(2s));  // nothing in flight: closed at once
  std::this_thread::sleep_for(200ms);
  // The constructor throws when connect fails, which it does once the listening socket is closed.
  EXPECT_THROW(RawClient refused(service.port()), std::runtime_error);  // no longer accepting
  inFlight.send(head.substr(20));
  const auto answers = inFlight.readResponses(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200);
  // The request did not ask for this: while draining, the service announces the close itself.
  EXPECT_EQ(answers[0].header("connection"), "close");
  EXPECT_EQ(answers[0].body, emblemBytes({.label = "drain", .value = "ok"}));
  // Joined before `service` goes out of scope, because the thread uses it.
  stopper.join();
}

// Requests that had arrived when SIGTERM came (in a kept-alive
// connection's buffer, pipelined behind another, or on a connection not yet
// accepted) are all answered, the last on each with Connection: close.
TEST(Service, DrainAnswersEveryRequestThatHadArrived) {
  Service service({"--threads", "1", "--drain-seconds", "5", "--access-log", "off"});
  // With one worker thread and 60 connections, much of the work is still waiting when the signal
  // arrives.
  constexpr int kKept = 40, kFresh = 20;
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < kKept; ++i) {
    clients.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(clients.back()->send(get("/healthz")));
    // The answer shows that the connection has been accepted and is now in its kept-alive state.
    ASSERT_EQ(clients.back()->readResponses(1).size(), 1u);
  }
  std::vector<int> expected;
  for (int i = 0; i < kKept; ++i) {
    const std::string one = get("/badge/kept/" + std::to_string(i));
    // Even connections send one request and odd ones three: 20 + 60 from the kept connections, and
    // with the 20 fresh ones 100 in all.
    const int count = i % 2 == 0 ? 1 : 3;
    std::string bytes;
    for (int j = 0; j < count; ++j) bytes += one;
    ASSERT_TRUE(clients[static_cast<std::size_t>(i)]->send(bytes));
    expected.push_back(count);
  }
  for (int i = 0; i < kFresh; ++i) {
    clients.push_back(std::make_unique<RawClient>(service.port()));
    // No answer is awaited here, so some of these connections may still be in the accept queue
    // when the signal comes.
    ASSERT_TRUE(clients.back()->send(get("/badge/fresh/" + std::to_string(i))));
    expected.push_back(1);
  }
  // Every byte above is in the service's socket buffers now: loopback
  // delivers within send.
  std::jthread stopper([&] { EXPECT_EQ(service.stop(SIGTERM, 10s), 0); });
  // `expected` was filled in the same order as `clients`, so one index serves both. The jthread
  // joins when it goes out of scope, before the service is destroyed, also when an assertion
  // leaves the test early.
  for (std::size_t i = 0; i < clients.size(); ++i) {
    SCOPED_TRACE(i);
    const auto count = static_cast<std::size_t>(expected[i]);
    const auto answers = clients[i]->readResponses(count, {}, 5s);
    ASSERT_EQ(answers.size(), count);
    for (std::size_t j = 0; j < count; ++j) {
      EXPECT_EQ(answers[j].status, 200);
      // Only the last may close (an answer given before the signal was
      // handled is followed by the close alone).
      if (j + 1 < count) {
        EXPECT_EQ(answers[j].header("connection"), "");
      }
    }
    // Once its last answer is out, a connection must not be held open until the drain time is
    // over.
    EXPECT_TRUE(clients[i]->closedWithin(3s));
  }
}

TEST(Service, DrainingEndsAfterDrainSecondsAtTheLatest) {
  Service service({"--drain-seconds", "0.3", "--access-log", "off"});
  RawClient stuck(service.port());
  stuck.send("GET /healthz HTTP/1.1\r\n");  // never finished
  std::this_thread::sleep_for(50ms);
  // The unfinished request is cut off after 0.3 seconds, and the exit status is 0 all the same.
  // SIGINT starts the same drain as SIGTERM elsewhere.
  EXPECT_EQ(service.stop(SIGINT, 3s), 0);
}

TEST(Service, AccessLogHasOneLinePerRequestAndNoSecrets) {
  // Started without an --access-log option, so this also shows that the log is on by default.
  Service service;
  curl({"--header", "Authorization: Bearer s3cret", service.url("/badge/log/line?token=s3cret")});
  curl({service.url("/nope")});
  RawClient raw(service.port());
  // A control character in the target makes the request malformed, so it tests what the log shows
  // for a line that could not be parsed.
  raw.send("GET /bad\x01path HTTP/1.1\r\n\r\n");
  // Waits for the answer, so that the request has been handled before the service is told to stop.
  raw.readResponses(1);
  // The log is read after the process has ended, when no line can still be on its way.
  ASSERT_EQ(service.stop(SIGTERM), 0);
  const std::string log = service.accessLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  // The query is logged as "?...", which shows that there was one without giving its contents.
  EXPECT_NE(log.find(" 127.0.0.1 \"GET /badge/log/line?...\" 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET /nope\" 404 "), std::string::npos) << log;
  // A dash stands in for the malformed request line, so its bytes do not reach the log.
  EXPECT_NE(log.find("\"-\" 400 "), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  EXPECT_EQ(log.find("Authorization"), std::string::npos) << log;
}

TEST(Service, AccessLogOffWritesNothing) {
  Service service({"--access-log", "off"});
  curl({service.url("/healthz")});
  // Stopped before reading, so that an empty file cannot be due to output still held back.
  ASSERT_EQ(service.stop(SIGTERM), 0);
  EXPECT_EQ(service.accessLog(), "");
}

TEST(Service, IconsComeByNameFromTheOperatorsDirectory) {
  testsupport::TempDir icons;
  testsupport::writeFile(icons.file("logo.png"), testsupport::readFile(EMBLEMWRIGHT_FIXTURES "/icon.png"));
  testsupport::writeFile(icons.file("notes.txt"), "not an icon");
  Service service({"--icons", icons.path(), "--access-log", "off"});
  // The request gives the name without its ending; the service finds logo.png in its directory.
  const Response r = curl({service.url("/badge/a/b?icon=logo")});
  EXPECT_EQ(r.status, 200);
  // The command line takes a path where the service takes a name, and both must draw the same
  // badge.
  EXPECT_EQ(r.body, emblemBytes({.label = "a", .value = "b", .icon = icons.file("logo.png")}));
  EXPECT_NE(r.body.find("data:image/png;base64,"), std::string::npos);
  // None of these is the bare name of an icon: a file of another type with and without its ending,
  // the icon with its ending, and two paths with encoded slashes. All are refused alike, with 400.
  for (const char* name : {"notes", "notes.txt", "logo.png", "..%2Flogo", "%2Fetc%2Fpasswd"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(curl({service.url(std::string("/badge/a/b?icon=") + name)}).status, 400);
  }
}

TEST(Service, BadOptionsAreUsageErrors) {
  // One case for each kind of mistake: a number out of range, an address without a port, seconds
  // with four decimals (1.5 is accepted elsewhere), a word other than on or off, a directory that
  // does not exist, and an unknown option.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--threads", "0"},
                                               {"--listen", "nowhere"},
                                               {"--header-timeout", "1.2345"},
                                               {"--access-log", "maybe"},
                                               {"--icons", "/nonexistent-emblem-icons"},
                                               {"--frobnicate", "1"}}) {
    std::vector<std::string> all = {"serve"};
    all.insert(all.end(), args.begin(), args.end());
    const auto run = testsupport::runProgram(EMBLEM, all, ".");
    SCOPED_TRACE(args.front());
    EXPECT_EQ(run.status, 2);
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind("emblem serve: ", 0), 0u) << run.err;
  }
}

}  // namespace
