// The request-head reader: what it accepts, where each limit falls, and the
// malformed heads that proxies read differently.
#include <gtest/gtest.h>

#include <string>

#include "http_request.hpp"

namespace {

using emblem::serve::HeadStatus;
using emblem::serve::kMaxHeaderBytes;
using emblem::serve::kMaxTargetBytes;
using emblem::serve::parseHead;

// HTTP/1.1 keeps the connection open unless the Connection list holds close, here as its second
// entry, while HTTP/1.0 closes unless Keep-Alive is given. A Content-Length of 000 is a body of
// zero bytes, so it announces none.
TEST(HttpHead, ReadsTheFieldsTheServiceActsOn) {
  struct Case {
    // Filled from __LINE__ in the row itself, so the trace of a failed check points to the row and
    // not to the shared loop.
    int line;
    std::string bytes;
    std::string target;
    bool keepAlive, announcesBody;
    // Counts field lines, not tags: two lines whose names differ only in case give 2.
    std::size_t ifNoneMatch;
  };
  const Case kCases[] = {
      {__LINE__, "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", "/a", true, false, 0},
      {__LINE__, "GET /a HTTP/1.1\nHost: x\n\n", "/a", true, false, 0},            // bare LF
      {__LINE__, "\r\nGET /a HTTP/1.1\r\nHost: x\r\n\r\n", "/a", true, false, 0},  // an empty line first
      {__LINE__, "GET /a HTTP/1.0\r\n\r\n", "/a", false, false, 0},
      {__LINE__, "GET /a HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "/a", true, false, 0},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: x\r\nConnection: TE, close\r\n\r\n", "/a", false, false, 0},
      {__LINE__, "HEAD /a?b=c HTTP/1.1\r\nHost: x\r\nContent-Length: 000\r\n\r\n", "/a?b=c", true, false, 0},
      {__LINE__, "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n", "/a", true, true, 0},
      {__LINE__, "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", "/a", true, true, 0},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: x\r\nIf-None-Match: \"x\"\r\nif-none-match:\"y\"\r\n\r\n", "/a",
       true, false, 2},
      {__LINE__, "GET /caf\xc3\xa9 HTTP/1.1\r\nHost: x\r\n\r\n", "/caf\xc3\xa9", true, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto p = parseHead(c.bytes);
    // The other fields are worth comparing only after a complete parse, so a row that fails here
    // ends the whole test.
    ASSERT_EQ(p.status, HeadStatus::complete) << p.problem;
    // A leading empty line counts too: the row that opens with CRLF must consume those two bytes
    // along with the head.
    EXPECT_EQ(p.consumed, c.bytes.size());
    EXPECT_EQ(p.head.target, c.target);
    EXPECT_EQ(p.head.keepAlive, c.keepAlive);
    EXPECT_EQ(p.head.announcesBody, c.announcesBody);
    EXPECT_EQ(p.head.ifNoneMatchCount, c.ifNoneMatch);
  }
}

TEST(HttpHead, StopsAtTheEndOfTheFirstHeadOfSeveral) {
  const std::string first = "GET /1 HTTP/1.1\r\nHost: x\r\n\r\n";
  // The second head has no Host and would be malformed if read alone, so a complete result also
  // shows that bytes after the first head are not judged.
  const std::string both = first + "GET /2 HTTP/1.1\r\n\r\n";
  const auto p = parseHead(both);
  ASSERT_EQ(p.status, HeadStatus::complete);
  // The next head starts at this offset: 17 bytes of request line, 9 of Host and 2 of empty line
  // make 28.
  EXPECT_EQ(p.consumed, first.size());
  EXPECT_EQ(p.head.target, "/1");
}

TEST(HttpHead, EveryPrefixOfAHeadIsIncomplete) {
  const std::string head = "GET /badge/a/b HTTP/1.1\r\nHost: x\r\nIf-None-Match: \"q\"\r\n\r\n";
  // Runs from empty input to one byte short of the whole head, which would be complete. Some cuts
  // fall right after a CR, where the missing LF must mean that more is to come and not that the CR
  // is a bare one.
  for (std::size_t n = 0; n < head.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(parseHead(head.substr(0, n)).status, HeadStatus::incomplete);
  }
}

TEST(HttpHead, RejectsMalformedHeads) {
  struct Case {
    int line;
    std::string bytes;
  };
  // Two rows mark where tolerance ends. One empty line before the request line is accepted in the
  // first test, but twenty are not. The forty letters have no line end, yet must be malformed and
  // not incomplete, so that a reader does not wait for more.
  const Case kCases[] = {
      {__LINE__, "GET\r\n\r\n"},
      {__LINE__, "GET /a\r\n\r\n"},
      {__LINE__, "GET  /a HTTP/1.1\r\n\r\n"},
      {__LINE__, "GET /a HTTP/2.0\r\n\r\n"},
      {__LINE__, "GET /a HTTP/1.1 extra\r\n\r\n"},
      {__LINE__, "G(T /a HTTP/1.1\r\n\r\n"},
      {__LINE__, "GET /a\x01 HTTP/1.1\r\n\r\n"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost x\r\n\r\n"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost : x\r\n\r\n"},         // space before the colon
      {__LINE__, "GET /a HTTP/1.1\r\nA: b\r\n folded\r\n\r\n"},  // obs-fold
      {__LINE__, "GET /a HTTP/1.1\r\nA: b\rc\r\n\r\n"},          // bare CR
      {__LINE__, "GET /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n"},
      {__LINE__, "GET /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n"},
      {__LINE__, std::string(20, '\n') + "GET /a HTTP/1.1\r\n\r\n"},
      {__LINE__, std::string(40, 'G')},  // a method longer than any, unfinished
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto p = parseHead(c.bytes);
    EXPECT_EQ(p.status, HeadStatus::malformed);
    // Only the presence of a text is checked here; the exact wording is pinned in the Host table.
    EXPECT_FALSE(p.problem.empty());
  }
}

TEST(HttpHead, LimitsFallExactlyAtTheirSizes) {
  // One byte is the whole difference between the two heads below: the slash replaces the first
  // letter in atLimit, giving exactly kMaxTargetBytes, and is added to all of them in over, giving
  // one more.
  const std::string longest(kMaxTargetBytes, 'a');
  const std::string atLimit = "GET /" + longest.substr(1) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  EXPECT_EQ(parseHead(atLimit).status, HeadStatus::complete);
  const std::string over = "GET /" + longest + " HTTP/1.1\r\n\r\n";
  EXPECT_EQ(parseHead(over).status, HeadStatus::targetTooLong);
  // Known before the line ends, so the buffer never has to hold more.
  EXPECT_EQ(parseHead("GET /" + longest).status, HeadStatus::targetTooLong);

  // Header bytes count every field line and the empty line that ends them.
  const std::string start = "GET / HTTP/1.1\r\nHost: x\r\n";
  const std::string filler = "X: " + std::string(kMaxHeaderBytes - 2 - 5 - 9, 'v') + "\r\n";
  EXPECT_EQ(parseHead(start + filler + "\r\n").status, HeadStatus::complete);
  // Subtracting 4 where filler subtracts 5 makes this line one byte longer, so the total is
  // kMaxHeaderBytes + 1.
  const std::string tooMuch = "X: " + std::string(kMaxHeaderBytes - 2 - 4 - 9, 'v') + "\r\n";
  EXPECT_EQ(parseHead(start + tooMuch + "\r\n").status, HeadStatus::headersTooLarge);
  // No field line ends here, so the limit has to apply to unfinished input as well.
  EXPECT_EQ(parseHead(start + std::string(kMaxHeaderBytes + 1, 'x')).status, HeadStatus::headersTooLarge);
}

TEST(HttpHead, HostIsNeededOnceInHttp11) {
  struct Case {
    int line;
    std::string bytes;
    HeadStatus status;
    std::string problem;
  };
  // An empty Host is accepted while an absent one is not, so presence has to be tracked apart from
  // the value. HTTP/1.0 may leave Host out, but a second one is refused there too.
  const Case kCases[] = {
      {__LINE__, "GET /a HTTP/1.1\r\n\r\n", HeadStatus::malformed, "missing Host header"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: x\r\nHost: x\r\n\r\n", HeadStatus::malformed,
       "more than one Host header"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: x\r\nhOST: y\r\n\r\n", HeadStatus::malformed,
       "more than one Host header"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: a b\r\n\r\n", HeadStatus::malformed, "malformed Host header"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: x/y\r\n\r\n", HeadStatus::malformed, "malformed Host header"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: u@x\r\n\r\n", HeadStatus::malformed, "malformed Host header"},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", HeadStatus::complete, ""},
      {__LINE__, "GET /a HTTP/1.1\r\nhost:127.0.0.1:8080\r\n\r\n", HeadStatus::complete, ""},
      {__LINE__, "GET /a HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", HeadStatus::complete, ""},
      {__LINE__, "GET /a HTTP/1.1\r\nHost:\r\n\r\n", HeadStatus::complete, ""},  // an empty authority
      {__LINE__, "GET /a HTTP/1.0\r\n\r\n", HeadStatus::complete, ""},           // 1.0 had no Host rule
      {__LINE__, "GET /a HTTP/1.0\r\nHost: x\r\nHost: y\r\n\r\n", HeadStatus::malformed,
       "more than one Host header"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto p = parseHead(c.bytes);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.problem, c.problem);
  }
}

TEST(HttpHead, AbsoluteFormTargetsAreReadAsTheirPath) {
  struct Case {
    int line;
    std::string target, origin;
  };
  // The authority ends at the first slash or question mark after the scheme's two slashes, so the
  // colons and brackets of [::1]:8443 stay inside it. With neither, the target becomes empty and
  // not "/".
  const Case kCases[] = {
      {__LINE__, "http://example.org/badge/a/b", "/badge/a/b"},
      {__LINE__, "HTTP://example.org:8080/badge/a/b?style=plastic", "/badge/a/b?style=plastic"},
      {__LINE__, "https://[::1]:8443/healthz", "/healthz"},
      {__LINE__, "http://example.org?x=1", "?x=1"},
      {__LINE__, "http://example.org", ""},
      {__LINE__, "/http://example.org/a", "/http://example.org/a"},  // origin form, kept whole
      {__LINE__, "ftp://example.org/a", "ftp://example.org/a"},      // no scheme of ours: no route
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Host stays x while the targets name other hosts, so a complete result also shows that a
    // disagreement between the two is not refused.
    const std::string bytes = "GET " + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n";  // the views point here
    const auto p = parseHead(bytes);
    ASSERT_EQ(p.status, HeadStatus::complete) << p.problem;
    EXPECT_EQ(p.head.target, c.origin);
  }
}

}  // namespace
