// Fuzz target: the service's request-head reader, routes and answers over
// any bytes a client could send on one connection. Heads are read one after
// another as the connection does; every answer must be a well-formed
// response, a head must never need more than kMaxHeadBytes of buffer, and a
// head that reads as complete must read as incomplete (never as an error)
// from every shorter prefix, as it does when it arrives in pieces. A route
// never carries a file name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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
  static const ServiceConfig config = [] {
    ServiceConfig c;
    c.icons["logo"] = "no-such-dir/logo.png";  // known by name, never readable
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
    const Answer a = answer(parse.head, false, config, "Thu, 01 Jan 2026 00:00:00 GMT", out);
    checkAnswer(out, a, parse.head.method == "HEAD", bytes);
    bytes.remove_prefix(parse.consumed);
  }
  return 0;
}
