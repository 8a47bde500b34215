// The request-head reader. Lines end in CRLF or, leniently, a bare LF; a
// bare CR elsewhere, folded header lines and whitespace before a colon are
// malformed, since proxies disagree on them and that disagreement is how
// requests get smuggled.
#include "http_request.hpp"

#include <cstring>

namespace emblem::serve {
namespace {

constexpr bool isTokenChar(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!isTokenChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

constexpr unsigned char lower(unsigned char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view trimSpace(std::string_view s) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The line starting at `from` without its terminator, and where the next
// one starts; npos when no LF has arrived yet.
struct Line {
  std::string_view text;
  std::size_t next = std::string_view::npos;
};

Line lineAt(std::string_view bytes, std::size_t from) noexcept {
  const void* lf = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
  if (lf == nullptr) return {};
  const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
  std::string_view text = bytes.substr(from, end - from);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return {text, end + 1};
}

// Field values may hold visible bytes, spaces and tabs, and obs-text.
bool validFieldValue(std::string_view value) noexcept {
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

// Connection is a comma-separated list of options.
void readConnection(std::string_view value, RequestHead& head) noexcept {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view option = trimSpace(value.substr(0, comma));
    if (equalsNoCase(option, "close")) head.keepAlive = false;
    if (equalsNoCase(option, "keep-alive") && head.minorVersion == 0) head.keepAlive = true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

// Of an absolute-form target ("http://host:8080/a?b"), the origin form
// ("/a?b"); other targets as they are. Only the two schemes the service
// could be reached by are taken; the authority is not compared with Host,
// since a proxy may name the service by any of its names.
std::string_view originForm(std::string_view target) noexcept {
  std::size_t schemeEnd = 0;
  if (equalsNoCase(target.substr(0, 7), "http://")) {
    schemeEnd = 7;
  } else if (equalsNoCase(target.substr(0, 8), "https://")) {
    schemeEnd = 8;
  } else {
    return target;
  }
  const std::size_t pathStart = target.find_first_of("/?", schemeEnd);
  return pathStart == std::string_view::npos ? std::string_view() : target.substr(pathStart);
}

// A Host value is an authority: a name, an IPv4 or bracketed IPv6 address,
// and an optional port; no user part, no path, no spaces.
bool validHost(std::string_view value) noexcept {
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    const bool ok = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
                    std::string_view("-._~%!$&'()*+,;=:[]").find(ch) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

HeadParse malformed(std::string_view problem) noexcept {
  HeadParse p;
  p.status = HeadStatus::malformed;
  p.problem = problem;
  return p;
}

HeadParse withStatus(HeadStatus status) noexcept {
  HeadParse p;
  p.status = status;
  return p;
}

// While the request line has not ended: is what arrived already past a
// limit or impossible?
HeadParse judgePartialRequestLine(std::string_view line) noexcept {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    if (line.size() > kMaxMethodBytes) return malformed("method too long");
    return {};
  }
  const std::size_t secondSpace = line.find(' ', space + 1);
  const std::size_t targetSoFar = (secondSpace == std::string_view::npos ? line.size() : secondSpace) -
                                  space - 1;
  if (targetSoFar > kMaxTargetBytes) return withStatus(HeadStatus::targetTooLong);
  if (secondSpace != std::string_view::npos && line.size() - secondSpace - 1 > 10) {
    return malformed("malformed request line");
  }
  return {};
}

}  // namespace

HeadParse parseHead(std::string_view bytes) noexcept {
  std::size_t start = 0;
  while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
  if (start > kMaxLeadingEmptyBytes) return malformed("too many empty lines");
  if (start == bytes.size()) return {};

  const Line requestLine = lineAt(bytes, start);
  if (requestLine.next == std::string_view::npos) {
    return judgePartialRequestLine(bytes.substr(start));
  }

  // METHOD SP request-target SP HTTP-version
  const std::string_view line = requestLine.text;
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return malformed("malformed request line");
  const std::size_t secondSpace = line.find(' ', space + 1);
  HeadParse out;
  RequestHead& head = out.head;
  head.method = line.substr(0, space);
  if (head.method.size() > kMaxMethodBytes) return malformed("method too long");
  if (!isToken(head.method)) return malformed("malformed method");
  if (secondSpace == std::string_view::npos) {
    if (line.size() - space - 1 > kMaxTargetBytes) return withStatus(HeadStatus::targetTooLong);
    return malformed("malformed request line");
  }
  head.target = line.substr(space + 1, secondSpace - space - 1);
  if (head.target.size() > kMaxTargetBytes) return withStatus(HeadStatus::targetTooLong);
  if (head.target.empty()) return malformed("empty request target");
  for (const char ch : head.target) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return malformed("malformed request target");
  }
  const std::string_view version = line.substr(secondSpace + 1);
  if (version == "HTTP/1.1") {
    head.minorVersion = 1;
  } else if (version == "HTTP/1.0") {
    head.minorVersion = 0;
    head.keepAlive = false;
  } else {
    return malformed("unsupported HTTP version");
  }

  head.target = originForm(head.target);

  std::size_t at = requestLine.next;
  const std::size_t fieldsStart = at;
  bool sawContentLength = false;
  int hostFields = 0;
  for (;;) {
    const Line field = lineAt(bytes, at);
    if (field.next == std::string_view::npos) {
      if (bytes.size() - fieldsStart > kMaxHeaderBytes) return withStatus(HeadStatus::headersTooLarge);
      return {};
    }
    if (field.next - fieldsStart > kMaxHeaderBytes) return withStatus(HeadStatus::headersTooLarge);
    at = field.next;
    const std::string_view text = field.text;
    if (text.empty()) break;
    if (text.front() == ' ' || text.front() == '\t') return malformed("folded header line");
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return malformed("header line without a colon");
    const std::string_view name = text.substr(0, colon);
    if (!isToken(name)) return malformed("malformed header name");
    const std::string_view value = trimSpace(text.substr(colon + 1));
    if (!validFieldValue(value)) return malformed("control character in a header");

    if (equalsNoCase(name, "host")) {
      // Two Host fields are read differently by different proxies, so the
      // service takes neither.
      if (++hostFields > 1) return malformed("more than one Host header");
      if (!validHost(value)) return malformed("malformed Host header");
    } else if (equalsNoCase(name, "connection")) {
      readConnection(value, head);
    } else if (equalsNoCase(name, "if-none-match")) {
      if (head.ifNoneMatchCount < head.ifNoneMatch.size()) head.ifNoneMatch[head.ifNoneMatchCount++] = value;
    } else if (equalsNoCase(name, "content-length")) {
      if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
        return malformed("malformed Content-Length");
      }
      if (sawContentLength) return malformed("more than one Content-Length");
      sawContentLength = true;
      if (value.find_first_not_of('0') != std::string_view::npos) head.announcesBody = true;
    } else if (equalsNoCase(name, "transfer-encoding")) {
      head.announcesBody = true;
    }
  }
  if (hostFields == 0 && head.minorVersion == 1) return malformed("missing Host header");
  out.status = HeadStatus::complete;
  out.consumed = at;
  return out;
}

}  // namespace emblem::serve
