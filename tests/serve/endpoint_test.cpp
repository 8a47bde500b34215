// Endpoint badges' documents: the reader on its own, then the fetcher and
// the cache against a real document server on loopback (plain and with a
// certificate the test makes), and the folder on real files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "endpoint_cache.hpp"
#include "endpoint_document.hpp"
#include "endpoint_fetch.hpp"
#include "endpoint_folder.hpp"
#include "endpoint_peer.hpp"
#include "support/files.hpp"

namespace emblem::serve {
namespace {

using endpointtest::escaped;

using namespace std::chrono_literals;

TEST(EndpointDocument, ReadsEveryField) {
  // The raw string spans three lines, so a problem on the way is reported by line and column; the
  // ASSERT below prints it before anything is dereferenced.
  const DocumentReading r = readEndpointDocument(
      R"({"schemaVersion": 1, "label": "coverage", "message": "93%",
    "color": "brightgreen", "labelColor": "#333", "isError": true, "namedLogo": "github",
    "logoSvg": "<svg/>", "logoColor": "white", "logoWidth": 20, "style": "flat-square", "cacheSeconds": 600})");
  ASSERT_TRUE(r.document) << describe(r.problem);
  const EndpointDocument& d = *r.document;
  EXPECT_EQ(d.label, "coverage");
  EXPECT_EQ(d.message, "93%");
  EXPECT_EQ(d.color, "brightgreen");
  EXPECT_EQ(d.labelColor, "#333");
  EXPECT_TRUE(d.isError);
  EXPECT_EQ(d.namedLogo, "github");
  EXPECT_EQ(d.logoSvg, "<svg/>");
  EXPECT_EQ(d.logoColor, "white");
  EXPECT_EQ(d.logoWidth, 20);
  EXPECT_EQ(d.style, "flat-square");
  EXPECT_EQ(d.cacheSeconds, 600);
}

TEST(EndpointDocument, ProblemsNameTheFieldAndWhere) {
  struct Case {
    int line;
    std::string text;
    std::string said;
  };
  // Positions count from 1. A wrong, unknown or repeated field is reported at its own name, a
  // missing one at the start of the object, and text that ends too soon one past its last
  // character: the unfinished label is 32 characters long, so column 33. With 40 brackets, the
  // 33rd is the first beyond the 32 levels allowed. The row with `\0` gives its length, since the
  // text would otherwise end at that byte, and the byte itself is the error at column 3.
  const Case kCases[] = {
      {__LINE__, R"({"schemaVersion": 1, "label": "a", "message": 5})",
       "line 1, column 36: `message`: expected a string"},
      {__LINE__, "{\"schemaVersion\": 2,\n \"label\": \"a\", \"message\": \"b\"}",
       "line 1, column 2: `schemaVersion`: expected 1"},
      {__LINE__, "{\"schemaVersion\": 1,\n  \"label\": \"a\",\n  \"colour\": \"red\", \"message\": \"b\"}",
       "line 3, column 3: `colour`: expected one of the endpoint document's fields (did you mean `color`?)"},
      {__LINE__, R"({"label": "a", "message": "b"})",
       "line 1, column 1: `schemaVersion`: expected the field (1)"},
      {__LINE__, R"({"schemaVersion": 1, "label": "a"})",
       "line 1, column 1: `message`: expected the field (a string)"},
      {__LINE__, R"({"schemaVersion": 1, "label": "a", "message": "b", "isError": "yes"})",
       "line 1, column 52: `isError`: expected true or false"},
      {__LINE__, R"({"schemaVersion": 1, "label": "a", "message": "b", "cacheSeconds": -1})",
       "line 1, column 52: `cacheSeconds`: expected a whole number of seconds, 0 or more"},
      {__LINE__, R"({"schemaVersion": 1, "label": "a", "label": "b", "message": "c"})",
       "line 1, column 36: `label`: expected the field only once"},
      {__LINE__, "{\"schemaVersion\": 1,\n \"label\": \"a\" \"message\": \"b\"}",
       "line 2, column 23: expected valid JSON"},
      {__LINE__, R"({"schemaVersion": 1, "label": "a)", "line 1, column 33: expected valid JSON"},
      {__LINE__, R"(["schemaVersion"])", "line 1, column 1: expected a JSON object"},
      {__LINE__, std::string(40, '[') + std::string(40, ']'),
       "line 1, column 33: expected at most 32 levels of nesting"},
      {__LINE__, "", "line 1, column 1: expected valid JSON"},
      {__LINE__, std::string("{}\0{\"label\": 1}", 16), "line 1, column 3: expected valid JSON"},
      {__LINE__, R"({"schemaVersion": 1e999})",
       "line 1, column 1: expected valid JSON with numbers in range"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const DocumentReading r = readEndpointDocument(c.text);
    ASSERT_FALSE(r.document);
    EXPECT_EQ(describe(r.problem), c.said);
  }
}

TEST(EndpointPolicy, AllowEntries) {
  struct Case {
    int line;
    std::string_view text;
    bool valid;
    std::string host;
    std::uint16_t port;
    bool subdomains;
  };
  // A port of 0 in a result means that the entry named none. Hosts are compared in the form stored
  // here, in lower case and without a trailing dot, so `CI.Example.com.` becomes `ci.example.com`.
  // For a wildcard the stored host is the part after `*.`, with `subdomains` set. In the rows that
  // are not valid, the last three values are not looked at.
  const Case kCases[] = {
      {__LINE__, "ci.example.com", true, "ci.example.com", 0, false},
      {__LINE__, "CI.Example.com.:8443", true, "ci.example.com", 8443, false},
      {__LINE__, "*.example.com", true, "example.com", 0, true},
      {__LINE__, "127.0.0.1:8080", true, "127.0.0.1", 8080, false},
      {__LINE__, "[::1]:8080", true, "::1", 8080, false},
      {__LINE__, "*.com.:0", false, "", 0, false},
      {__LINE__, "*.com", false, "", 0, false},
      {__LINE__, "*.127.0.0.1", false, "", 0, false},
      {__LINE__, "a.*.com", false, "", 0, false},
      {__LINE__, "host:99999", false, "", 0, false},
      {__LINE__, "user@host", false, "", 0, false},
      {__LINE__, "", false, "", 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto entry = parseAllowedHost(c.text);
    ASSERT_EQ(entry.has_value(), c.valid);
    // An entry that was rightly refused has nothing more to compare.
    if (!entry) continue;
    EXPECT_EQ(entry->host, c.host);
    EXPECT_EQ(entry->port, c.port);
    EXPECT_EQ(entry->subdomains, c.subdomains);
  }

  // Both texts are valid entries, so the results are dereferenced without a check.
  const std::vector<AllowedHost> allowed = {*parseAllowedHost("*.example.com"),
                                            *parseAllowedHost("ci.test:8080")};
  struct UrlCase {
    int line;
    std::string_view url;
    bool allowed;
  };
  // `*.example.com` covers names at any depth below the domain, but not the domain itself, nor
  // `badexample.com`, which merely ends in the same letters. An entry without a port opens the
  // scheme's usual one, so 8443 is refused; an entry with port 8080 opens neither 80 nor 8081.
  const UrlCase kUrls[] = {
      {__LINE__, "https://a.example.com/x.json", true}, {__LINE__, "http://a.b.example.com/", true},
      {__LINE__, "https://example.com/", false},        {__LINE__, "https://badexample.com/", false},
      {__LINE__, "https://a.example.com:8443/", false}, {__LINE__, "http://ci.test:8080/doc", true},
      {__LINE__, "http://ci.test/doc", false},          {__LINE__, "http://ci.test:8081/doc", false},
  };
  for (const UrlCase& c : kUrls) {
    SCOPED_TRACE(c.line);
    const auto url = parseFetchUrl(c.url);
    // Each URL here must parse, so a refusal comes from the allow list and not from the parser.
    // The URLs that the parser itself turns down follow below.
    ASSERT_TRUE(url);
    EXPECT_EQ(allowedEntry(allowed, *url) != nullptr, c.allowed);
  }
  for (const std::string_view bad : {"ftp://a.example.com/", "https://user:pw@a.example.com/", "https://",
                                     "a.example.com/x", "https://a.example.com/ x", "file:///etc/passwd"}) {
    EXPECT_FALSE(parseFetchUrl(bad)) << bad;
  }
}

TEST(EndpointPolicy, OnlyPublicAddressesArePublic) {
  struct Case {
    int line;
    std::string_view address;
    bool isPublic;
  };
  const Case kCases[] = {
      {__LINE__, "93.184.216.34", true},
      {__LINE__, "127.0.0.1", false},
      {__LINE__, "10.1.2.3", false},
      {__LINE__, "172.16.0.1", false},
      {__LINE__, "172.32.0.1", true},
      {__LINE__, "192.168.1.1", false},
      {__LINE__, "169.254.169.254", false},
      {__LINE__, "100.64.0.1", false},
      {__LINE__, "0.0.0.0", false},
      {__LINE__, "224.0.0.1", false},
      {__LINE__, "255.255.255.255", false},
      {__LINE__, "2606:4700::1111", true},
      {__LINE__, "::1", false},
      {__LINE__, "::", false},
      {__LINE__, "fe80::1", false},
      {__LINE__, "fd00::1", false},
      {__LINE__, "ff02::1", false},
      {__LINE__, "::ffff:127.0.0.1", false},
      {__LINE__, "::ffff:8.8.8.8", true},
      {__LINE__, "64:ff9b::10.0.0.1", false},
      {__LINE__, "2001:db8::1", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(isPublicAddress(boost::asio::ip::make_address(std::string(c.address))), c.isPublic);
  }
}

// The same text is sent as the body and compared with what comes back, so the tests need it
// exactly as it stands, spaces included.
constexpr std::string_view kGood =
    R"({"schemaVersion": 1, "label": "coverage", "message": "93%", "color": "green"})";

// Turns the asynchronous fetch into a plain call. `run` returns when no work is left on the
// context, so the callback has stored its outcome by then, and the reference to `got` stays valid
// throughout. If the callback is never called, the problem text set beforehand is what the caller
// sees.
FetchOutcome fetchNow(Fetcher& fetcher, const std::string& url) {
  boost::asio::io_context io;
  FetchOutcome got;
  got.problem = "never finished";
  fetcher.fetch(url, io.get_executor(), [&got](FetchOutcome o) { got = std::move(o); });
  io.run();
  return got;
}

class EndpointFetch : public testing::Test {
 protected:
  static void SetUpTestSuite() { peers_ = new endpointtest::Peers(); }
  static void TearDownTestSuite() { delete peers_; }

  static std::string http(const std::string& target) { return peers_->http(target); }
  static std::string https(const std::string& target) { return peers_->https(target); }
  // The policy is returned by value, so a test can change its copy, such as the allow list or the
  // certificate file, without touching the others. Both servers are allowed by address and port.
  static FetchPolicy policy(std::chrono::milliseconds timeout = 3000ms) {
    FetchPolicy p;
    p.allowed = {*parseAllowedHost("127.0.0.1:" + std::to_string(peers_->plainPort())),
                 *parseAllowedHost("127.0.0.1:" + std::to_string(peers_->tlsPort()))};
    p.timeout = timeout;
    p.caFile = peers_->cert();
    return p;
  }

  static endpointtest::Peers* peers_;
};
endpointtest::Peers* EndpointFetch::peers_ = nullptr;

TEST_F(EndpointFetch, GoodDocumentsOverHttpAndHttps) {
  Fetcher fetcher(policy());
  for (const std::string& url :
       {http("/json?body=" + escaped(kGood)), https("/json?body=" + escaped(kGood))}) {
    SCOPED_TRACE(url);
    const FetchOutcome o = fetchNow(fetcher, url);
    EXPECT_EQ(o.problem, "");
    EXPECT_EQ(o.body, kGood);
  }
}

TEST_F(EndpointFetch, RefusalsAndLimits) {
  const std::string good = "/json?body=" + escaped(kGood);
  const std::string plainPort = std::to_string(peers_->plainPort());
  struct Case {
    int line;
    std::string url;
    std::string problem;
  };
  // The first two rows differ from an allowed server in one part each, the address and then the
  // port. In the last row each target is escaped once more per level, since it travels as a
  // parameter of the one around it; it makes three redirects, one more than are followed.
  const Case kCases[] = {
      {__LINE__, "http://127.0.0.2:" + plainPort + good, "host not allowed"},
      {__LINE__, "http://127.0.0.1:1" + good, "host not allowed"},
      {__LINE__, "javascript:alert(1)", "invalid URL"},
      {__LINE__, http("/slow"), "timeout"},
      {__LINE__, http("/endless"), "response too large"},
      {__LINE__, http("/status/404"), "status 404"},
      {__LINE__, http("/json?type=text/html&body=" + escaped(kGood)), "not JSON"},
      {__LINE__, http("/redirect?to=" + escaped("http://203.0.113.9" + good)), "host not allowed"},
      {__LINE__,
       http("/redirect?to=" +
            escaped(http("/redirect?to=" + escaped(http("/redirect?to=" + escaped(http(good))))))),
       "too many redirects"},
  };
  // The shorter timeout limits how long the `/slow` row waits.
  Fetcher fetcher(policy(1500ms));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(fetchNow(fetcher, c.url).problem, c.problem);
  }
  // Two redirects are followed; the document is the last one's.
  const FetchOutcome twice = fetchNow(
      fetcher, http("/redirect?code=301&to=" + escaped(https("/redirect?code=307&to=" + escaped(good)))));
  // The first hop leads from the plain server to the TLS one, and the second names a path without
  // a host, which has to be resolved against the server that sent it. An empty problem is how a
  // fetch reports success.
  EXPECT_EQ(twice.problem, "");
  EXPECT_EQ(twice.body, kGood);
}

TEST_F(EndpointFetch, CertificatesAreChecked) {
  FetchPolicy withoutOurs = policy();
  // The servers stay on the allow list, so what is left to fail is the trust in their certificate,
  // which is signed by itself.
  withoutOurs.caFile.reset();
  Fetcher fetcher(withoutOurs);
  EXPECT_EQ(fetchNow(fetcher, https("/json?body=" + escaped(kGood))).problem,
            "TLS: certificate not trusted or handshake failed");
}

TEST_F(EndpointFetch, NamesNeverLeadIntoPrivateNetworks) {
  // localhost is allowed by name, but it resolves to a loopback address,
  // which only an entry naming that address opens.
  FetchPolicy byName = policy();
  byName.allowed = {*parseAllowedHost("localhost:" + std::to_string(peers_->plainPort()))};
  Fetcher fetcher(byName);
  EXPECT_EQ(
      fetchNow(fetcher, "http://localhost:" + std::to_string(peers_->plainPort()) + "/json?body=" + escaped(kGood))
          .problem,
      "address not allowed");
}

TEST_F(EndpointFetch, TheCacheSharesOneFetchAndKeepsItsTime) {
  Fetcher fetcher(policy());
  // The document asks for 3600 seconds, which lies between the 60 and the 86400 given here, and
  // the callbacks below expect it unchanged.
  EndpointCache cache(
      fetcher, EndpointTimes{std::chrono::seconds(60), std::chrono::seconds(86400), std::chrono::seconds(5)},
      1 << 20);
  const std::string doc = R"({"schemaVersion":1,"label":"l","message":"m","cacheSeconds":3600})";
  const std::string url = http("/counted?body=" + escaped(doc));
  boost::asio::io_context io;
  int answered = 0;
  // All twenty requests are made before the context runs, so the first starts the fetch and the
  // others find it still under way. An ASSERT that fails in the callback leaves the callback
  // alone; `answered` then stays below 20 and the test notices.
  for (int i = 0; i < 20; ++i) {
    cache.fetch(url, io.get_executor(), [&answered](std::shared_ptr<const EndpointEntry> e) {
      ASSERT_TRUE(e->document);
      EXPECT_EQ(e->maxAgeSeconds, 3600);
      ++answered;
    });
  }
  io.run();
  EXPECT_EQ(answered, 20);
  // This lookup is the single hit counted below: the 19 requests that joined the running fetch are
  // not hits.
  ASSERT_TRUE(cache.fresh(url));
  // The server's count is compared as a total, not a difference, so this relies on no other test
  // of the suite asking for `/counted`. The question goes straight to the fetcher and leaves the
  // cache's own counts alone.
  EXPECT_EQ(fetchNow(fetcher, http("/count")).body, "1");
  const EndpointCache::Counts counts = cache.counts();
  EXPECT_EQ(counts.fetches, 1u);
  EXPECT_EQ(counts.failures, 0u);
  EXPECT_EQ(counts.hits, 1u);
}

TEST_F(EndpointFetch, TheCacheStaysWithinItsBudget) {
  Fetcher fetcher(policy());
  // 64 KiB shared by 600 documents is about 109 bytes each, less than the length of one of these
  // URLs, so the cache cannot simply keep them all.
  EndpointCache cache(fetcher, EndpointTimes{}, 64 * 1024);
  boost::asio::io_context io;
  for (int i = 0; i < 600; ++i) {
    const std::string doc = R"({"schemaVersion":1,"label":"l","message":")" + std::to_string(i) + R"("})";
    cache.fetch(http("/json?body=" + escaped(doc)), io.get_executor(),
                [](std::shared_ptr<const EndpointEntry>) {});
    // Running after every 50 requests keeps the number of fetches open at once at 50 or fewer. A
    // context that has run out of work counts as stopped, and without `restart` the next `run`
    // would return at once.
    if (i % 50 == 49) io.run(), io.restart();
  }
  io.run();
  EXPECT_LE(cache.bytes(), 64u * 1024);
  EXPECT_EQ(cache.counts().fetches, 600u);
}

TEST(EndpointFolder, ReadsPlainNamesAndRereadsWhenChanged) {
  testsupport::TempDir dir;
  const auto put = [&dir](const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the next read.
    std::ofstream(dir.path() + "/" + name) << text;
  };
  put("coverage.json", R"({"schemaVersion":1,"label":"coverage","message":"90%"})");
  // Every read looks at the file.
  EndpointFolder folder(dir.path(), EndpointTimes{}, 64 * 1024, EndpointClock::duration::zero());
  auto e = folder.read("coverage");
  ASSERT_TRUE(e->document) << e->problem;
  EXPECT_EQ(e->document->message, "90%");
  // The entries themselves are compared and not their contents, so a reread that built an equal
  // document would fail here.
  EXPECT_EQ(folder.read("coverage"), e);  // unchanged: the same entry

  put("coverage.json.new", R"({"schemaVersion":1,"label":"coverage","message":"95%"})");
  ASSERT_EQ(std::rename((dir.path() + "/coverage.json.new").c_str(), (dir.path() + "/coverage.json").c_str()),
            0);
  // No waiting is needed before this read, because the folder was given an interval of zero
  // between looks at a file.
  e = folder.read("coverage");
  ASSERT_TRUE(e->document) << e->problem;
  EXPECT_EQ(e->document->message, "95%");

  // The link's target is a regular file, so this answer shows that the link itself is judged and
  // not followed.
  ASSERT_EQ(::symlink("/etc/passwd", (dir.path() + "/passwd.json").c_str()), 0);
  EXPECT_EQ(folder.read("passwd")->problem, "not a regular file");
  // Opening a FIFO for reading normally blocks until somebody writes to it, and here nobody does,
  // so the read also has to return at all.
  ASSERT_EQ(::mkfifo((dir.path() + "/fifo.json").c_str(), 0600), 0);
  EXPECT_EQ(folder.read("fifo")->problem, "not a regular file");
  EXPECT_EQ(folder.read("missing")->problem, "no such document");
  // 70000 bytes are more than the 65536 the folder was given. Blanks alone are not valid JSON
  // either, so the message shows that the size is checked before the text is parsed.
  put("big.json", std::string(70000, ' '));
  EXPECT_EQ(folder.read("big")->problem, "document too large");
  put("bad.json", "{");
  EXPECT_EQ(folder.read("bad")->problem, "invalid json: line 1, column 2: expected valid JSON");

  // Empty names, names that start with a dot, and names with a slash, a blank, a percent sign or a
  // letter outside ASCII are refused. `a%2Fb` is refused as it stands, for its percent sign,
  // without being decoded. A dot further in is fine, as the accepted name below shows.
  for (const std::string_view name : {"", ".", "..", ".hidden", "a/b", "a%2Fb", "a b", "über"}) {
    EXPECT_FALSE(isDocumentName(name)) << name;
  }
  EXPECT_TRUE(isDocumentName("coverage.main-2_x"));
}

}  // namespace
}  // namespace emblem::serve
