// Fuzz target: the service's request-head reader, routes and answers over
// any bytes a client could send on one connection. Heads are read one after
// another as the connection does; every answer must be a well-formed
// response, a head must never need more than kMaxHeadBytes of buffer, and a
// head that reads as complete must read as incomplete (never as an error)
// from every shorter prefix, as it does when it arrives in pieces. A route
// never carries a file name, and an endpoint route never a document name
// that could leave the operator's folder. Endpoint answers are drawn from
// a stand-in for the service's documents: what follows "doc=" in the
// target is the fetched body, so the fuzzer reaches the drawing of any
// document, and a request that asks for a fetch is answered as if it came.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "icon_folder.hpp"
#include "respond.hpp"
#include "route.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "serve request: %s for [%.*s]\n", what,
               static_cast<int>(bytes.size() > 200 ? 200 : bytes.size()), bytes.data());
  std::abort();
}

void checkRoute(std::string_view target) {
  const emblem::serve::Route route = emblem::serve::routeTarget(target);
  if (route.kind != emblem::serve::RouteKind::badge) return;
  // A URL names an icon only by a name the service maps, never a file.
  if (route.request.icon) fail("a URL named a file", target);
  for (const std::string* text : {&route.request.label, &route.request.value}) {
    if (!emblem::serve::isValidUtf8(*text)) fail("badge text is not UTF-8", target);
    for (const char c : *text) {
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in badge text", target);
    }
  }
}

void checkEndpointRoute(const emblem::serve::Route& route, std::string_view target) {
  if (route.kind != emblem::serve::RouteKind::endpoint) return;
  if (route.documentName) {
    if (!emblem::serve::isDocumentName(*route.documentName)) fail("a document name that is not plain", target);
    if (route.documentUrl) fail("a name and a URL", target);
  } else if (route.problem.empty() && !route.documentUrl) {
    fail("an endpoint route without a document", target);
  }
}

// Stands in for the fetcher, the cache and the folder.
class FuzzDocuments final : public emblem::serve::EndpointLookup {
 public:
  std::optional<Refusal> refusal(std::string_view url) const override {
    if (url.starts_with("http://ok/")) return std::nullopt;
    return Refusal{403, "host not allowed"};
  }
  std::shared_ptr<const emblem::serve::EndpointEntry> kept(const std::string& url) override {
    if (url.find("fetch") != std::string::npos) return nullptr;  // answered by answerFetched
    return bodyOf(url);
  }
  std::shared_ptr<const emblem::serve::EndpointEntry> named(std::string_view name) override {
    if (!emblem::serve::isDocumentName(name)) fail("named() with a name that is not plain", name);
    return bodyOf(name);
  }
  Counts counts() const noexcept override { return {}; }

  static std::shared_ptr<const emblem::serve::EndpointEntry> bodyOf(std::string_view text) {
    const std::size_t at = text.find("doc=");
    emblem::serve::FetchOutcome outcome;
    outcome.body = at == std::string_view::npos ? std::string(R"({"schemaVersion":1,"label":"a","message":"b"})")
                                                : std::string(text.substr(at + 4));
    return emblem::serve::entryFor(outcome, {}, emblem::serve::EndpointClock::now());
  }
};

void checkAnswer(const std::string& out, const emblem::serve::Answer& a, bool isHead,
                 std::string_view bytes) {
  if (out.rfind("HTTP/1.1 ", 0) != 0) fail("answer without a status line", bytes);
  const std::size_t end = out.find("\r\n\r\n");
  if (end == std::string::npos) fail("answer without the end of its head", bytes);
  if (a.status == 304 || isHead) {
    if (out.size() != end + 4) fail("body where none belongs", bytes);
    return;
  }
  if (out.size() - end - 4 != a.bodyBytes) fail("body length differs from Content-Length", bytes);
  if (out.find("Content-Length: " + std::to_string(a.bodyBytes) + "\r\n") == std::string::npos) {
    fail("Content-Length missing or wrong", bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace emblem::serve;
  static FuzzDocuments documents;
  static const ServiceConfig config = [] {
    ServiceConfig c;
    auto icons = std::make_shared<emblem::IconFolder>();
    icons->add({"logo", "no-such-dir/logo.png", {}, {}});  // known by name, never readable
    c.icons = icons;
    c.endpoints = &documents;
    return c;
  }();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  while (!bytes.empty()) {
    const HeadParse parse = parseHead(bytes);
    std::string out;
    if (parse.status == HeadStatus::incomplete) {
      if (bytes.size() > kMaxHeadBytes) fail("incomplete beyond the largest head", bytes);
      return 0;
    }
    if (parse.status != HeadStatus::complete) {
      checkAnswer(out, answerUnreadable(parse, "Thu, 01 Jan 2026 00:00:00 GMT", out), false, bytes);
      return 0;
    }
    if (parse.consumed == 0 || parse.consumed > bytes.size()) fail("consumed out of range", bytes);
    if (parse.head.target.size() > kMaxTargetBytes) fail("target over the limit", bytes);
    for (const std::size_t cut : {parse.consumed - 1, parse.consumed / 2, parse.consumed / 3}) {
      if (parseHead(bytes.substr(0, cut)).status != HeadStatus::incomplete)
        fail("a prefix reads differently", bytes);
    }
    checkRoute(parse.head.target);
    checkEndpointRoute(routeTarget(parse.head.target), parse.head.target);
    Answer a = answer(parse.head, false, config, "Thu, 01 Jan 2026 00:00:00 GMT", out);
    if (a.fetch) {
      if (!out.empty()) fail("an answer besides the fetch", bytes);
      a = answerFetched(parse.head, false, config, "Thu, 01 Jan 2026 00:00:00 GMT", out,
                        FuzzDocuments::bodyOf(*a.fetch));
      if (a.fetch) fail("a fetched answer asked for a fetch", bytes);
    }
    checkAnswer(out, a, parse.head.method == "HEAD", bytes);
    bytes.remove_prefix(parse.consumed);
  }
  return 0;
}
