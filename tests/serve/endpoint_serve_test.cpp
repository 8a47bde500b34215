// Endpoint badges through the real `emblem serve`, asked by curl and raw
// sockets, with documents from a real document server on loopback (plain
// and TLS, endpoint_peer.py) and from a real folder. A badge the service
// draws from a document is compared with what `emblem --from-json` writes
// for the same document, so that the two front ends cannot drift apart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "endpoint_peer.hpp"
#include "run_program.hpp"
#include "service.hpp"

namespace {

using endpointtest::escaped;
using servetest::curl;
using servetest::RawClient;
using servetest::Response;
using servetest::Service;
using namespace std::chrono_literals;

// What a badge says for people: its title ("error: endpoint: timeout"),
// its quotes unescaped.
std::string titleOf(const std::string& svg) {
  // An SVG without a title gives an empty string, so a caller's comparison fails on the text
  // instead of the helper throwing. `&apos;` and `&quot;` are the two entities turned back;
  // another one, such as `&amp;`, stays as it is, and an expected title has to spell it that way.
  std::smatch m;
  if (!std::regex_search(svg, m, std::regex("<title>([^<]*)</title>"))) return {};
  return std::regex_replace(std::regex_replace(m[1].str(), std::regex("&apos;"), "'"), std::regex("&quot;"),
                            "\"");
}

// The value of a counter line in /metrics, or -1.
long long metric(const Service& service, const std::string& name) {
  // The pattern wants a newline right before the name and digits right after one space, so a
  // comment line that mentions the counter, or a longer name that ends in the same letters, does
  // not match. The -1 keeps a counter that is absent apart from one that stands at 0.
  const std::string body = curl({service.url("/metrics")}).body;
  std::smatch m;
  if (!std::regex_search(body, m, std::regex("\n" + name + " ([0-9]+)\n"))) return -1;
  return std::stoll(m[1].str());
}

// What `emblem --from-json` writes for `document` with `args` after it.
std::string drawnByEmblem(const std::string& document, const std::vector<std::string>& args = {}) {
  // The document is named relative to the directory the program is run with, so that directory and
  // the file have to go together. A failed run is reported with EXPECT and not ASSERT, because
  // ASSERT cannot be used in a function that returns a value; the caller then compares against
  // whatever was printed.
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("doc.json"), document);
  std::vector<std::string> all = {"--from-json", "doc.json"};
  all.insert(all.end(), args.begin(), args.end());
  const testsupport::RunResult run = testsupport::runProgram(EMBLEM, all, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The document servers are started once for the suite, while each test starts a Service of its
// own. A test's metrics and kept documents therefore begin empty, but the document server's own
// request count carries over from one test to the next.
class EndpointServe : public testing::Test {
 protected:
  // This runs before the suite's first test, and the helpers below dereference `peers_` without a
  // check, so they may be called from test bodies but not from static initialisers.
  static void SetUpTestSuite() { peers_ = new endpointtest::Peers(); }
  static void TearDownTestSuite() { delete peers_; }

  static std::string http(const std::string& target) { return peers_->http(target); }
  static std::string https(const std::string& target) { return peers_->https(target); }
  // The document server's URL that answers with `document`.
  static std::string served(const std::string& document, const std::string& more = "") {
    // `more` is appended as it stands, so it has to begin with `&` and be escaped already. It is
    // addressed to the document server, unlike the `query` of endpoint(), which the service reads.
    return http("/json?body=" + escaped(document) + more);
  }
  static std::string endpoint(const std::string& url, const std::string& query = "") {
    // The whole URL is escaped again here, on top of what served() did to the document. A `{`
    // becomes `%7B` there and `%257B` here; the service undoes one layer and the document server
    // the other. With one layer missing, an `&` meant for the document server would end the `url`
    // parameter.
    return "/endpoint?url=" + escaped(url) + query;
  }
  // Both peers allowed, the test certificate trusted.
  static std::vector<std::string> allowed(std::vector<std::string> more = {}) {
    // The entries name the address and not a host name, since loopback is opened by an entry for
    // the address itself. Each carries its port, as both servers listen on ports that are known
    // only once they run.
    std::vector<std::string> args = {"--endpoint-allow", "127.0.0.1:" + std::to_string(peers_->plainPort()),
                                     "--endpoint-allow", "127.0.0.1:" + std::to_string(peers_->tlsPort()),
                                     "--endpoint-ca",    peers_->cert()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // The count is a running total for the suite, so a test reads it before and after and compares
  // the difference.
  static long long peerCount() { return std::stoll(curl({http("/count")}).body); }

  static endpointtest::Peers* peers_;
};
endpointtest::Peers* EndpointServe::peers_ = nullptr;

TEST_F(EndpointServe, DocumentsAreDrawnAsEmblemDrawsThem) {
  // Single quotes inside the SVG let it stand in a JSON string without any escaping.
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='M0 0h24v24H0z'/></svg>";
  // `line` holds the row's own `__LINE__`, which SCOPED_TRACE prints, so a failure in the shared
  // loop points at its row.
  struct Case {
    int line;
    std::string document;
    std::string query;              // after the url parameter
    std::vector<std::string> args;  // the same badge from emblem
    std::string maxAge;
  };
  // Besides the drawing, the rows fix where the cache time comes from: 300 when nobody names one,
  // the document's 3600 when it does, and the query's 900 over a document's 10. `args` holds what
  // emblem must be told on top of the document to reach the same badge, so it mirrors `query`
  // wherever that changes the drawing.
  const Case kCases[] = {
      {__LINE__, R"({"schemaVersion": 1, "label": "coverage", "message": "93%", "color": "brightgreen"})", "",
       {}, "300"},
      // No colour: lightgrey, as the document format's users expect.
      {__LINE__, R"({"schemaVersion": 1, "label": "v", "message": "1.2"})", "", {"--color", "lightgrey"}, "300"},
      {__LINE__, R"({"schemaVersion": 1, "label": "build", "message": "failing", "isError": true})", "", {},
       "300"},
      {__LINE__,
       R"({"schemaVersion": 1, "label": "a", "message": "b", "isError": true, "color": "blue",)"
       R"( "labelColor": "black", "style": "flat-square", "cacheSeconds": 3600})",
       "", {}, "3600"},
      {__LINE__,
       R"({"schemaVersion": 1, "label": "a", "message": "b", "color": "green", "logoSvg": ")" + svg +
           R"(", "logoColor": "red", "logoWidth": 20})",
       "", {}, "300"},
      // The query's fields over the document's, as emblem's options are.
      {__LINE__, R"({"schemaVersion": 1, "label": "coverage", "message": "93%", "color": "green"})",
       "&style=for-the-badge&label=cov&labelColor=blue", {"--style", "for-the-badge", "cov", "--label-color", "blue"},
       "300"},
      {__LINE__, R"({"schemaVersion": 1, "label": "c", "message": "9", "color": "green", "cacheSeconds": 10})",
       "&cacheSeconds=900", {}, "900"},
  };
  Service service(allowed());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Every document is asked for over plain HTTP and over TLS. The two URLs differ, so the second
    // is a fetch of its own and not an answer kept from the first.
    for (const std::string& url : {served(c.document), https("/json?body=" + escaped(c.document))}) {
      const Response r = curl({service.url(endpoint(url, c.query))});
      EXPECT_EQ(r.status, 200) << titleOf(r.body);
      EXPECT_EQ(r.header("content-type"), "image/svg+xml; charset=utf-8");
      EXPECT_EQ(r.header("cache-control"), "public, max-age=" + c.maxAge);
      EXPECT_FALSE(r.header("etag").empty());
      // The bodies are compared byte for byte, so any difference in the drawing between the two
      // front ends fails here, even one that no eye would see.
      EXPECT_EQ(r.body, drawnByEmblem(c.document, c.args));
    }
  }
}

TEST_F(EndpointServe, FailuresAreErrorBadges) {
  const std::string port = std::to_string(peers_->plainPort());
  const std::string good = R"({"schemaVersion": 1, "label": "a", "message": "b"})";
  struct Case {
    int line;
    std::string target;
    int status;
    std::string title;
    std::string cacheControl;
  };
  // The rows fall into two groups. What goes wrong in or after the fetch is a 502 that may be
  // cached for 10 seconds; what is refused because of the request itself is a 400 or 403 with
  // `no-store`. The redirect row belongs to the first group, because its forbidden host shows up
  // only in the answer to an allowed fetch. Columns count from 1 and point at the field's opening
  // quote: `"message"` starts at column 36.
  const Case kCases[] = {
      {__LINE__, endpoint(served(R"({"schemaVersion": 1, "label": "a", "message": 5})")), 502,
       "error: endpoint: invalid document: line 1, column 36: `message`: expected a string", "public, max-age=10"},
      {__LINE__, endpoint(served("{")), 502, "error: endpoint: invalid json: line 1, column 2: expected valid JSON",
       "public, max-age=10"},
      {__LINE__, endpoint(served(R"({"schemaVersion": 1, "label": "a", "message": "b", "color": "bluish"})")),
       502, "error: endpoint: invalid document: line 1, column 52: `color`: expected a palette name ...",
       "public, max-age=10"},
      {__LINE__, endpoint(http("/slow")), 502, "error: endpoint: timeout", "public, max-age=10"},
      {__LINE__, endpoint(http("/endless")), 502, "error: endpoint: response too large", "public, max-age=10"},
      {__LINE__, endpoint(http("/status/404")), 502, "error: endpoint: status 404", "public, max-age=10"},
      {__LINE__, endpoint(served(good, "&type=text/html")), 502, "error: endpoint: not JSON", "public, max-age=10"},
      {__LINE__, endpoint(http("/redirect?to=" + escaped("http://203.0.113.9/doc.json"))), 502,
       "error: endpoint: host not allowed", "public, max-age=10"},
      {__LINE__, endpoint("http://127.0.0.2:" + port + "/json"), 403, "error: endpoint: host not allowed",
       "no-store"},
      {__LINE__, endpoint("http://example.com/doc.json"), 403, "error: endpoint: host not allowed", "no-store"},
      {__LINE__, endpoint("file:///etc/passwd"), 400, "error: endpoint: invalid URL", "no-store"},
      {__LINE__, "/endpoint", 400, "error: endpoint: no url given", "no-store"},
      // The URL's own field is the URL's fault, in its spelling.
      {__LINE__, endpoint(served(good), "&labelColor=bluish"), 400, "error: invalid labelColor 'bluish': not a colour",
       "no-store"},
  };
  // One second is enough for the loopback answers and keeps the `/slow` row from holding up the
  // test.
  Service service(allowed({"--endpoint-timeout", "1"}));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Response r = curl({service.url(c.target)});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(titleOf(r.body), c.title);
    EXPECT_EQ(r.header("cache-control"), c.cacheControl);
  }
  // Eight rows expect a 502, and those are the failures counted. The five 400 and 403 rows are
  // not, including the last one, whose document is good. A new row that expects a 502 raises this
  // number.
  EXPECT_EQ(metric(service, "emblem_endpoint_failures_total"), 8);
}

TEST_F(EndpointServe, OffUnlessTheOperatorAllows) {
  // The service is started without endpoint options. Asking by URL and asking by name are opened
  // by different options, and they answer differently while off: 403 with a reason for the URL,
  // 404 for the name.
  Service service;
  const Response url = curl({service.url(endpoint(served("{}")))});
  EXPECT_EQ(url.status, 403);
  EXPECT_EQ(titleOf(url.body), "error: endpoint: no host allowed");
  EXPECT_EQ(curl({service.url("/endpoint/coverage")}).status, 404);
  EXPECT_EQ(metric(service, "emblem_endpoint_fetches_total"), -1);  // not even counted
}

TEST_F(EndpointServe, NamesNeverLeadIntoPrivateNetworks) {
  // localhost is allowed by name, yet resolves to loopback, which only an
  // entry naming the address itself opens.
  const std::string port = std::to_string(peers_->plainPort());
  Service service({"--endpoint-allow", "localhost:" + port});
  // The status is 502 and not 403, which shows where the refusal happens: the name passes the
  // allow list, and the address it resolves to is turned down afterwards.
  const Response r = curl({service.url(endpoint("http://localhost:" + port + "/json?body=" + escaped("{}")))});
  EXPECT_EQ(r.status, 502);
  EXPECT_EQ(titleOf(r.body), "error: endpoint: address not allowed");
}

TEST_F(EndpointServe, AKeptDocumentIsFetchedOnceAndAnsweredFromMemory) {
  // The 3600 seconds keep the document fresh for the whole test, so a second fetch could not be
  // explained by its age.
  const std::string document =
      R"({"schemaVersion": 1, "label": "kept", "message": "once", "color": "green", "cacheSeconds": 3600})";
  const std::string target = endpoint(http("/counted?body=" + escaped(document)));
  Service service(allowed());
  const long long before = peerCount();
  std::string etag;
  // The first round fetches the document and the other 19 are answered from memory. The
  // conditional request after the loop is one more, which makes the 20 hits expected below beside
  // a single fetch.
  for (int i = 0; i < 20; ++i) {
    const Response r = curl({service.url(target)});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("cache-control"), "public, max-age=3600");
    if (i == 0) etag = r.header("etag");
    EXPECT_EQ(r.header("etag"), etag);
  }
  EXPECT_EQ(curl({"-H", "If-None-Match: " + etag, service.url(target)}).status, 304);
  EXPECT_EQ(peerCount() - before, 1);
  EXPECT_EQ(metric(service, "emblem_endpoint_fetches_total"), 1);
  EXPECT_EQ(metric(service, "emblem_endpoint_hits_total"), 20);
  EXPECT_EQ(metric(service, "emblem_endpoint_failures_total"), 0);
}

TEST_F(EndpointServe, ConcurrentRequestsShareOneFetch) {
  const std::string document = R"({"schemaVersion": 1, "label": "shared", "message": "fetch", "color": "blue"})";
  // The half-second delay holds the fetch open while the other requests arrive; without it the
  // later ones might find a finished document and prove nothing about sharing.
  const std::string target = endpoint(http("/counted?delay=0.5&body=" + escaped(document)));
  Service service(allowed());
  const long long before = peerCount();
  std::vector<std::unique_ptr<RawClient>> clients;
  // All twelve requests are sent before any answer is read. The curl helper waits for its
  // response, so it would run them one after another; hence the raw sockets, kept open in
  // `clients`.
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(clients.back()->send("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  }
  const std::string expected = drawnByEmblem(document);
  for (auto& client : clients) {
    const std::vector<Response> got = client->readResponses(1, {}, 5000ms);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, expected);
  }
  EXPECT_EQ(peerCount() - before, 1);
  EXPECT_EQ(metric(service, "emblem_endpoint_fetches_total"), 1);
}

TEST_F(EndpointServe, PipelinedRequestsWaitInOrderBehindAFetch) {
  const std::string document = R"({"schemaVersion": 1, "label": "slow", "message": "first", "color": "blue"})";
  Service service(allowed());
  RawClient client(service.port());
  // The plain badge behind the fetch is ready at once, yet comes second.
  ASSERT_TRUE(client.send("GET " + endpoint(served(document, "&delay=0.3")) +
                          " HTTP/1.1\r\nHost: x\r\n\r\n"
                          "GET /badge/then/second/green HTTP/1.1\r\nHost: x\r\n\r\n"
                          "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  // The three answers come over one connection and carry nothing that ties them to a request, so
  // their order is all a client has to go by. The last request asks for the connection to be
  // closed, which is checked once all three have arrived.
  const std::vector<Response> got = client.readResponses(3, {}, 5000ms);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(titleOf(got[0].body), "slow: first");
  EXPECT_EQ(titleOf(got[1].body), "then: second");
  EXPECT_EQ(got[2].body, "ok\n");
  EXPECT_TRUE(client.closedWithin(2000ms));
}

TEST_F(EndpointServe, TheFolderIsReadAgainWhenADocumentChanges) {
  testsupport::TempDir docs;
  // The text is written under another name and renamed into place, so the service sees the old
  // document or the new one and never half of one. `message` goes into the JSON unescaped. An
  // ASSERT that fails in here leaves the lambda but not the test.
  const auto put = [&docs](const std::string& name, const std::string& message) {
    testsupport::writeFile(docs.file(name + ".new"),
                           R"({"schemaVersion": 1, "label": "coverage", "message": ")" + message + R"("})");
    ASSERT_EQ(std::rename(docs.file(name + ".new").c_str(), docs.file(name).c_str()), 0);
  };
  put("coverage.json", "90%");
  Service service({"--endpoint-dir", docs.path()});
  Response r = curl({service.url("/endpoint/coverage")});
  ASSERT_EQ(r.status, 200) << titleOf(r.body);
  EXPECT_EQ(titleOf(r.body), "coverage: 90%");
  const std::string firstTag = r.header("etag");
  // Asked twice more, so that the drawing is kept, then changed under it.
  curl({service.url("/endpoint/coverage")});
  curl({service.url("/endpoint/coverage")});
  put("coverage.json", "95%");
  // A file is looked at once a second at most.
  std::this_thread::sleep_for(1100ms);
  r = curl({service.url("/endpoint/coverage")});
  EXPECT_EQ(titleOf(r.body), "coverage: 95%");
  EXPECT_NE(r.header("etag"), firstTag);
  // Another spelling of the name and another style lead to the same document, so this drawing must
  // show the new text as well.
  EXPECT_EQ(titleOf(curl({service.url("/endpoint/coverage.svg?style=flat-square")}).body), "coverage: 95%");

  // The lone quote closes the message early and leaves `"""` in the text, which is what makes this
  // document invalid JSON.
  put("broken.json", "\"");
  r = curl({service.url("/endpoint/broken")});
  EXPECT_EQ(r.status, 500);
  // `rfind` with position 0 asks whether the title starts with this text; the column after it is
  // left open. A document that is there but broken is a 500, one that is not there a 404.
  EXPECT_EQ(titleOf(r.body).rfind("error: endpoint: invalid json: line 1", 0), 0u) << titleOf(r.body);
  r = curl({service.url("/endpoint/missing")});
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(titleOf(r.body), "error: endpoint: no such document");
}

TEST_F(EndpointServe, NamesOutsideTheFolderAreRefused) {
  testsupport::TempDir root;
  ASSERT_EQ(::mkdir(root.file("docs").c_str(), 0755), 0);
  testsupport::writeFile(root.file("secret.json"), R"({"schemaVersion": 1, "label": "secret", "message": "x"})");
  // The link has an acceptable name inside the served folder but points at a file outside it. It
  // passes the check of names and has to be stopped when the file is read, which is why its row
  // expects 500 where the others expect 400.
  ASSERT_EQ(::symlink(root.file("secret.json").c_str(), root.file("docs/link.json").c_str()), 0);
  Service service({"--endpoint-dir", root.file("docs")});
  struct Case {
    int line;
    std::string target;
    int status;
  };
  const Case kCases[] = {
      {__LINE__, "/endpoint/../secret", 400},     {__LINE__, "/endpoint/..%2Fsecret", 400},
      {__LINE__, "/endpoint/%2E%2E/secret", 400}, {__LINE__, "/endpoint/docs/../../secret", 400},
      {__LINE__, "/endpoint/.hidden", 400},       {__LINE__, "/endpoint/", 400},
      {__LINE__, "/endpoint/a%00b", 400},         {__LINE__, "/endpoint/link", 500},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // The targets are sent over a raw socket because curl resolves `../` in a path before sending
    // it, and the service would not see the names under test.
    RawClient client(service.port());
    ASSERT_TRUE(client.send("GET " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::vector<Response> got = client.readResponses(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, c.status);
    // The word is in the outside document's label and in several of the targets, so this also
    // keeps an error badge from repeating the name that was asked for.
    EXPECT_EQ(got[0].body.find("secret"), std::string::npos);
  }
}

TEST_F(EndpointServe, ADrainAnswersRequestsStillWaitingForTheirDocument) {
  // The 20-second timeout is longer than every wait in this test, so the answer can come only from
  // the shutdown and not from the fetch giving up.
  Service service(allowed({"--endpoint-timeout", "20", "--drain-seconds", "1"}));
  RawClient client(service.port());
  ASSERT_TRUE(client.send("GET " + endpoint(http("/slow")) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  // The request needs a moment to reach the service and start waiting for its document; a signal
  // sent too early would find nothing to drain.
  std::this_thread::sleep_for(200ms);
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(service.pid(), SIGTERM);
  const std::vector<Response> got = client.readResponses(1, {}, 3000ms);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, 502);
  EXPECT_EQ(titleOf(got[0].body), "error: endpoint: service stopping");
  EXPECT_EQ(got[0].header("connection"), "close");
  // The answer has to come within the one second given to the drain, measured from just before the
  // signal, so a waiting request is answered without using that time up.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1000ms);
  int status = -1;
  EXPECT_TRUE(service.exited(3000ms, status));
  EXPECT_EQ(status, 0);
}

TEST(EndpointServeOptions, WrongOptionsAreUsageErrors) {
  testsupport::TempDir dir;
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string first;  // the first line of standard error
  };
  // The folder `none` is not created in the temporary directory, so opening it fails with the
  // system's own message. Empty, malformed and out-of-range values are each quoted back in the
  // text.
  const Case kCases[] = {
      {__LINE__,
       {"--endpoint-allow", "a.*.com"},
       "emblem serve: invalid --endpoint-allow 'a.*.com': expected HOST or HOST:PORT, *.DOMAIN for its "
       "subdomains, [V6]:PORT for an IPv6 address"},
      {__LINE__, {"--endpoint-allow="}, "emblem serve: invalid --endpoint-allow '': expected HOST[:PORT]"},
      {__LINE__,
       {"--endpoint-dir", dir.file("none")},
       "emblem serve: cannot open --endpoint-dir `" + dir.file("none") + "`: No such file or directory"},
      {__LINE__,
       {"--endpoint-allow", "ci.example.com", "--endpoint-timeout", "0"},
       "emblem serve: invalid --endpoint-timeout '0': expected seconds from 0.001 to 86400, at most three "
       "decimals"},
      {__LINE__,
       {"--endpoint-max-bytes", "0"},
       "emblem serve: invalid --endpoint-max-bytes '0': expected a whole number from 1 to 16777216"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Port 0 lets the system pick a free port, so the listening address is valid and cannot be the
    // reason for the failure.
    std::vector<std::string> args = {"serve", "--listen", "127.0.0.1:0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testsupport::RunResult run = testsupport::runProgram(EMBLEM, args, dir.path());
    EXPECT_EQ(run.status, 2);
    // Only the first line is compared, which leaves room for a usage hint below it. Without a
    // newline `find` gives npos, and `substr` then takes the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first);
  }
}

}  // namespace

namespace {

// Every option `emblem serve --help` lists is in the man page and in
// docs/serve.md, so that an option cannot be added without its docs.
TEST(EndpointServeOptions, TheDocsNameEveryServeOption) {
  const testsupport::RunResult help = testsupport::runProgram(EMBLEM, {"serve", "--help"}, ".");
  ASSERT_EQ(help.status, 0);
  const std::string man = testsupport::readFile(std::string(EMBLEMWRIGHT_SOURCE) + "/docs/emblem.1");
  const std::string guide = testsupport::readFile(std::string(EMBLEMWRIGHT_SOURCE) + "/docs/serve.md");
  // Two spaces before the dashes pick out the options where the help lists them; an option
  // mentioned in running text after one space is passed over.
  const std::regex option("  (--[a-z][a-z-]+)");
  int seen = 0;
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator();
       ++it) {
    const std::string name = (*it)[1].str();
    if (name == "--help") continue;
    ++seen;
    // The guide must have the option in backquotes with a space after it, that is, together with
    // its value; the bare name in backquotes does not count.
    EXPECT_NE(guide.find("`" + name + " "), std::string::npos) << name;
    // The man page writes a hyphen as `\-`, so the name is converted before the search:
    // `--endpoint-dir` is looked for as `\-\-endpoint\-dir`.
    EXPECT_NE(man.find(std::regex_replace(name, std::regex("-"), "\\-")), std::string::npos) << name;
  }
  EXPECT_GT(seen, 10);  // the help was read, not an empty text
}

}  // namespace
