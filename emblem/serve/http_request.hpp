// The head of an HTTP/1.x request read from the bytes a client sent: the
// request line and the few header fields the service acts on. A pure
// function over a buffer, so that every byte sequence can be fuzzed through
// it; the network code only feeds it what arrived.
//
// Left out on purpose: request bodies (the service answers GET and HEAD; a
// request announcing a body is answered and its connection closed, so no
// body is ever read), and HTTP/2.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace emblem::serve {

// The longest request target served; a longer one is answered with 414.
inline constexpr std::size_t kMaxTargetBytes = 8192;
// The most bytes of header fields after the request line; more is 431.
inline constexpr std::size_t kMaxHeaderBytes = 16384;
// Empty lines tolerated before a request line (some clients send one after
// a body). More is a malformed request.
inline constexpr std::size_t kMaxLeadingEmptyBytes = 16;
// The longest method name; the service knows only short ones.
inline constexpr std::size_t kMaxMethodBytes = 32;
// A head can never need more buffer than this before it is complete or
// rejected.
inline constexpr std::size_t kMaxHeadBytes = kMaxLeadingEmptyBytes + kMaxMethodBytes + 1 + kMaxTargetBytes +
                                             1 + 10 + kMaxHeaderBytes + 4;

enum class HeadStatus {
  incomplete,       // more bytes are needed
  complete,         // `head` is filled and `consumed` bytes belong to it
  malformed,        // 400; `problem` says why
  targetTooLong,    // 414
  headersTooLarge,  // 431
};

// What the service reads of a request. The views point into the buffer
// given to parseHead.
struct RequestHead {
  std::string_view method{};
  // The origin form ("/badge/a/b?x"): of an absolute-form target
  // ("http://host/badge/a/b?x"), the part after the authority, which may be
  // empty ("http://host").
  std::string_view target{};
  int minorVersion = 1;        // HTTP/1.0 or HTTP/1.1
  bool keepAlive = true;       // the client lets the connection stay open
  bool announcesBody = false;  // Content-Length above 0 or Transfer-Encoding
  // The If-None-Match field values in order; further ones are ignored,
  // which only ever costs a full answer instead of a 304.
  std::array<std::string_view, 4> ifNoneMatch{};
  std::size_t ifNoneMatchCount = 0;
};

struct HeadParse {
  HeadStatus status = HeadStatus::incomplete;
  std::size_t consumed = 0;  // bytes of the complete head, leading empty lines included
  RequestHead head{};
  std::string_view problem{};  // for malformed: a short static text
};

// Reads one request head from the start of `bytes`. An HTTP/1.1 head
// without a Host field, or any head with more than one, is malformed. Never
// reads past
// `bytes`, never allocates, and decides a limit as soon as it is passed, so
// a caller needs at most kMaxHeadBytes of buffer for any head.
HeadParse parseHead(std::string_view bytes) noexcept;

}  // namespace emblem::serve
