// The fetcher on Boost.Beast's HTTP client and Asio's OpenSSL streams,
// written as one coroutine per fetch so that the order of the checks reads
// top to bottom: the URL, the allow list, the addresses, the connection,
// TLS with the peer's certificate checked for the host, the request, the
// bounded answer, and a redirect going round again.
#include "endpoint_fetch.hpp"

#include <utility>  // before Asio's coroutine headers, which use std::exchange
#include <coroutine>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace emblem::serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

// Turns a URL into the body of a JSON or text document, or into a short problem text.
// Fetcher::fetch counts the fetch in and runs fetchDocument as a coroutine on the caller's
// executor. Each round of its loop matches the URL against the allow list, resolves the host,
// sifts the addresses, connects, and has exchange send the request and read the answer. A redirect
// comes back as a new URL and starts another round with the same checks. The policy, the TLS
// context and the count of running fetches sit in one State, which each coroutine keeps alive for
// itself.
constexpr std::size_t kMaxUrlBytes = 2048;
constexpr std::uint32_t kMaxHeadBytes = 8192;

std::string lowerCase(std::string_view text) {
  std::string out(text);
  // The cast comes first because tolower is undefined for a negative char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::uint16_t> portNumber(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check refuses "80x", and ec
  // reports a number too big for unsigned. Refusing 0 leaves 0 free to mean that no port was
  // given.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  }
  // Empty labels are refused at the front and in the middle; splitHostPort has by then taken off
  // one trailing dot.
  return host.front() != '.' && host.find("..") == std::string_view::npos;
}

// Takes IPv4 or IPv6 text without brackets. The error_code overload keeps ordinary host names from
// raising an exception here.
bool isAddress(std::string_view host) {
  error_code ec;
  asio::ip::make_address(std::string(host), ec);
  return !ec;
}

// HOST, HOST:PORT, [V6] or [V6]:PORT into a lower-case host and a port
// (0 when none is given).
std::optional<std::pair<std::string, std::uint16_t>> splitHostPort(std::string_view text) {
  std::string_view host = text;
  std::string_view port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
    if (!isAddress(host) || host.find(':') == std::string_view::npos) return std::nullopt;
  } else {
    // The last colon splits off the port, so "example.com:8443" gives "example.com" and "8443". An
    // IPv6 address without brackets leaves a colon in the host part, which isHostName refuses.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    // "example.com." and "example.com" name the same host, so the dot goes before the allow list
    // compares them.
    if (host.ends_with('.')) host.remove_suffix(1);
    if (!isHostName(host)) return std::nullopt;
  }
  std::uint16_t number = 0;
  if (!port.empty()) {
    const auto parsed = portNumber(port);
    if (!parsed) return std::nullopt;
    number = *parsed;
  }
  return std::make_pair(lowerCase(host), number);
}

// Lets through visible ASCII only. The target goes into the request line as it stands, where a
// space or a line break would end it early.
bool plainUrlText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f;
  });
}

bool inV4(std::uint32_t address, std::uint32_t network, int bits) noexcept {
  // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0 bits. With 12 bits
  // the mask is 0xfff00000, so 0xac1fffff falls in network 0xac100000 and 0xac200000 does not. The
  // network must have no bits set below the mask, or nothing would match it.
  const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
  return (address & mask) == network;
}

bool isPublicV4(const asio::ip::address_v4& v4) noexcept {
  struct Range {
    std::uint32_t network;
    int bits;
  };
  static constexpr Range kNotPublic[] = {
      {0x00000000, 8},  {0x0a000000, 8},  {0x64400000, 10}, {0x7f000000, 8},  {0xa9fe0000, 16},
      {0xac100000, 12}, {0xc0000000, 24}, {0xc0000200, 24}, {0xc0586300, 24}, {0xc0a80000, 16},
      {0xc6120000, 15}, {0xc6336400, 24}, {0xcb007100, 24}, {0xe0000000, 4},  {0xf0000000, 4},
  };
  const std::uint32_t a = v4.to_uint();
  return std::none_of(std::begin(kNotPublic), std::end(kNotPublic),
                      [a](const Range& r) { return inV4(a, r.network, r.bits); });
}

FetchOutcome failure(std::string problem) { return {std::string(), std::move(problem)}; }

bool acceptedContentType(std::string_view field) {
  // Parameters after the semicolon are dropped: "Application/JSON; charset=utf-8" is compared as
  // "application/json". A structured type such as "application/ld+json" passes by its suffix.
  std::string type = lowerCase(field.substr(0, field.find(';')));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
  return type == "application/json" || type == "text/json" || type == "text/plain" ||
         (type.starts_with("application/") && type.ends_with("+json"));
}

// Puts back the brackets that parsing removed from an IPv6 host, and names the port only when it
// is not the scheme's own: https on 8443 gives "example.com:8443", https on 443 just
// "example.com".
std::string hostField(const FetchUrl& url) {
  std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  if (url.port != (url.tls ? 443 : 80)) host += ":" + std::to_string(url.port);
  return host;
}

// Errors with a meaning of their own get a fixed text; for others `during`, the step that failed,
// is the text. An aborted operation counts as a timeout.
std::string problemOf(const error_code& ec, std::string_view during) {
  if (ec == beast::error::timeout || ec == asio::error::operation_aborted) return "timeout";
  if (ec == http::error::body_limit) return "response too large";
  if (ec == http::error::header_limit) return "response head too large";
  return std::string(during);
}

}  // namespace

std::optional<AllowedHost> parseAllowedHost(std::string_view text) {
  AllowedHost entry;
  if (text.starts_with("*.")) {
    entry.subdomains = true;
    text.remove_prefix(2);
  }
  const auto split = splitHostPort(text);
  if (!split) return std::nullopt;
  entry.host = split->first;
  entry.port = split->second;
  // A wildcard needs a name with a dot in it: "*.example.com" is taken, "*.com" is not, and an
  // address has no subdomains.
  if (entry.subdomains && (isAddress(entry.host) || entry.host.find('.') == std::string::npos))
    return std::nullopt;
  return entry;
}

std::optional<FetchUrl> parseFetchUrl(std::string_view url) {
  if (url.size() > kMaxUrlBytes || !plainUrlText(url)) return std::nullopt;
  FetchUrl out;
  const std::string scheme = lowerCase(url.substr(0, url.find("://")));
  // Without "://" the scheme above is the whole text; returning here keeps the offset of
  // scheme.size() + 3 below within the URL.
  if (url.find("://") == std::string_view::npos) return std::nullopt;
  if (scheme == "https") {
    out.tls = true;
  } else if (scheme != "http") {
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme.size() + 3);
  // The fragment is cut before the authority is looked for, so it reaches neither the host nor the
  // target.
  rest = rest.substr(0, rest.find('#'));
  const std::size_t authorityEnd = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, authorityEnd);
  // Credentials in a URL would be sent to whoever the host turns out to be.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  const auto split = splitHostPort(authority);
  if (!split) return std::nullopt;
  out.host = split->first;
  // From here on the port is the real one, never 0, which allowedEntry and hostField rely on.
  out.port = split->second != 0 ? split->second : (out.tls ? 443 : 80);
  out.target = authorityEnd == std::string_view::npos ? "/" : std::string(rest.substr(authorityEnd));
  if (out.target.starts_with('?')) out.target.insert(0, "/");
  return out;
}

std::optional<FetchUrl> resolveLocation(const FetchUrl& base, std::string_view location) {
  // A Location with a host of its own is parsed from scratch, so the result may differ from `base`
  // in scheme, host and port. The other forms keep all three and replace the target.
  if (location.find("://") != std::string_view::npos) return parseFetchUrl(location);
  if (location.starts_with("//"))
    return parseFetchUrl(std::string(base.tls ? "https:" : "http:") + std::string(location));
  if (location.empty() || location.size() > kMaxUrlBytes || !plainUrlText(location)) return std::nullopt;
  FetchUrl next = base;
  location = location.substr(0, location.find('#'));
  if (location.starts_with('/')) {
    next.target = location;
  } else {
    // The base's query is cut first, as it may hold slashes too. From "/a/b.json?x=1/2" the path
    // is "/a/b.json", its directory "/a/", and "c.json" gives "/a/c.json".
    const std::string path = base.target.substr(0, base.target.find('?'));
    next.target = path.substr(0, path.rfind('/') + 1) + std::string(location);
  }
  return next;
}

// Gives the first matching entry as a pointer into `allowed`, valid only while that vector stays
// unchanged.
const AllowedHost* allowedEntry(const std::vector<AllowedHost>& allowed, const FetchUrl& url) noexcept {
  for (const AllowedHost& entry : allowed) {
    // For a wildcard entry the host must be longer by at least a label and a dot, and that dot
    // must be there: with "example.com", "a.example.com" has one at index 13 - 11 - 1 = 1, while
    // "badexample.com" has a "d" at index 2. The length test comes first and keeps the index from
    // wrapping below zero.
    const bool hostMatches = entry.subdomains ? url.host.size() > entry.host.size() + 1 &&
                                                    url.host.ends_with(entry.host) &&
                                                    url.host[url.host.size() - entry.host.size() - 1] == '.'
                                              : url.host == entry.host;
    // An entry without a port allows 443 for https and 80 for http, so a URL with another port
    // needs an entry that names it.
    const std::uint16_t port = entry.port != 0 ? entry.port : (url.tls ? 443 : 80);
    if (hostMatches && url.port == port) return &entry;
  }
  return nullptr;
}

bool isPublicAddress(const asio::ip::address& address) noexcept {
  if (address.is_v4()) return isPublicV4(address.to_v4());
  const asio::ip::address_v6 v6 = address.to_v6();
  if (v6.is_v4_mapped()) return isPublicV4(asio::ip::make_address_v4(asio::ip::v4_mapped, v6));
  const asio::ip::address_v6::bytes_type b = v6.to_bytes();
  const bool leadingZeros = std::all_of(b.begin(), b.begin() + 12, [](unsigned char c) { return c == 0; });
  // ::, ::1 and the old IPv4-compatible form ::a.b.c.d.
  if (leadingZeros) return false;
  // 64:ff9b::/96 translates to the IPv4 address in its last four bytes.
  if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b &&
      std::all_of(b.begin() + 4, b.begin() + 12, [](unsigned char c) { return c == 0; })) {
    return isPublicV4(asio::ip::address_v4({b[12], b[13], b[14], b[15]}));
  }
  if ((b[0] & 0xfe) == 0xfc) return false;                  // fc00::/7, unique local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;  // fe80::/10, link-local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false;  // fec0::/10, the old site-local
  if (b[0] == 0xff) return false;                           // multicast
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;  // documentation
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x00 && b[3] == 0x00) return false;  // Teredo
  if (b[0] == 0x20 && b[1] == 0x02) return false;  // 6to4 carries an IPv4 address of its own
  return true;
}

// Held by shared_ptr from the Fetcher and from each running fetch, so the policy and TLS context
// outlive the last of them. After construction only inFlight changes.
struct Fetcher::State {
  explicit State(FetchPolicy p) : policy(std::move(p)), tls(asio::ssl::context::tls_client) {
    tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                    asio::ssl::context::no_tlsv1_1);
    // Without this a client handshake would succeed whatever certificate the server showed;
    // expectPeer adds the check of the host.
    tls.set_verify_mode(asio::ssl::verify_peer);
    error_code ec;
    tls.set_default_verify_paths(ec);
    if (ec) throw std::runtime_error("cannot load the system's certificates: " + ec.message());
    // Loaded after the system's certificates and into the same store, so the operator's file adds
    // to them and does not replace them.
    if (policy.caFile) {
      tls.load_verify_file(*policy.caFile, ec);
      if (ec) throw std::runtime_error("cannot load --endpoint-ca `" + *policy.caFile + "`: " + ec.message());
    }
  }
  FetchPolicy policy;
  asio::ssl::context tls;
  std::atomic<std::size_t> inFlight{0};
};

namespace {

// The addresses of `host`, or a problem; bounded by the deadline, since the
// system's resolver has no timeout of its own.
asio::awaitable<std::pair<std::vector<tcp::endpoint>, std::string>> resolve(const FetchUrl& url,
                                                                            Clock::time_point deadline) {
  const auto executor = co_await asio::this_coro::executor;
  auto resolver = std::make_shared<tcp::resolver>(executor);
  asio::steady_timer timer(executor, deadline);
  // The handler holds the resolver weakly, so a waiting timer does not keep it alive. Cancelling
  // the timer runs the handler with an error, and it then leaves the resolver alone.
  timer.async_wait([weak = std::weak_ptr<tcp::resolver>(resolver)](error_code ec) {
    if (ec) return;
    if (const auto r = weak.lock()) r->cancel();
  });
  error_code ec;
  const tcp::resolver::results_type results = co_await resolver->async_resolve(
      url.host, std::to_string(url.port), asio::redirect_error(asio::use_awaitable, ec));
  timer.cancel();
  std::vector<tcp::endpoint> endpoints;
  // A cancelled lookup reports operation_aborted, which here stands for the deadline having
  // passed.
  if (ec)
    co_return std::make_pair(endpoints,
                             ec == asio::error::operation_aborted ? "timeout" : "cannot resolve host");
  for (const auto& entry : results) endpoints.push_back(entry.endpoint());
  co_return std::make_pair(endpoints, std::string());
}

// One request and its answer over a connected stream, plain or TLS. When `redirect` is set on
// return, the caller must go on to that URL and ignore the outcome; otherwise the outcome is
// final.
template <class Stream>
asio::awaitable<FetchOutcome> exchange(Stream& stream, const FetchUrl& url, std::size_t maxBody,
                                       std::optional<FetchUrl>& redirect) {
  http::request<http::empty_body> request{http::verb::get, url.target, 11};
  request.set(http::field::host, hostField(url));
  request.set(http::field::user_agent, "emblem serve (endpoint badges)");
  request.set(http::field::accept, "application/json, text/plain;q=0.5");
  // Each request has a connection of its own, so the server is told not to keep it open.
  request.set(http::field::connection, "close");
  error_code ec;
  co_await http::async_write(stream, request, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return failure(problemOf(ec, "cannot send the request"));

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Both limits must be set before the read, which then fails with header_limit or body_limit
  // instead of buffering more; problemOf gives those their texts.
  parser.header_limit(kMaxHeadBytes);
  parser.body_limit(maxBody);
  co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return failure(problemOf(ec, "cannot read the response"));
  const auto& response = parser.get();
  const unsigned status = response.result_int();
  if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
    const auto location = response.find(http::field::location);
    if (location == response.end()) co_return failure("redirect without a location");
    // Only resolved here; the allow list and address checks happen when fetchDocument goes round
    // again.
    redirect = resolveLocation(url, std::string_view(location->value().data(), location->value().size()));
    if (!redirect) co_return failure("redirect to an invalid URL");
    // Empty in both fields, which would read as a success with an empty body if the caller did not
    // look at `redirect` first.
    co_return FetchOutcome{};
  }
  if (status != 200) co_return failure("status " + std::to_string(status));
  const auto type = response.find(http::field::content_type);
  if (type == response.end() ||
      !acceptedContentType(std::string_view(type->value().data(), type->value().size())))
    co_return failure("not JSON");
  co_return FetchOutcome{response.body(), std::string()};
}

// Asks OpenSSL to check the peer's certificate for the URL's host: its
// DNS names, or its IP addresses for an address.
bool expectPeer(SSL* ssl, const std::string& host) {
  // The parameters belong to this one connection, so the shared context stays as it is for other
  // fetches.
  if (isAddress(host)) return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
  // Refuses certificate names with a wildcard inside a label, such as "w*.example.com".
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // The second call sends the name in the handshake (SNI), by which a server with several
  // certificates picks the right one. An address is not sent that way, so the branch above leaves
  // it out.
  return SSL_set1_host(ssl, host.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
}

// Both parameters are taken by value: the coroutine's frame owns them, so the fetch can go on
// after the caller's string or the Fetcher is gone.
asio::awaitable<FetchOutcome> fetchDocument(std::shared_ptr<Fetcher::State> state, std::string text) {
  const auto executor = co_await asio::this_coro::executor;
  const FetchPolicy& policy = state->policy;
  // Taken once, outside the loop, so redirects share the time and do not start it afresh.
  const Clock::time_point deadline = Clock::now() + policy.timeout;
  std::optional<FetchUrl> url = parseFetchUrl(text);
  if (!url) co_return failure("invalid URL");
  for (int redirects = 0;; ++redirects) {
    // `entry` points into the policy, which `state` keeps alive across the suspensions below.
    const AllowedHost* entry = allowedEntry(policy.allowed, *url);
    if (entry == nullptr) co_return failure("host not allowed");
    auto [endpoints, problem] = co_await resolve(*url, deadline);
    if (!problem.empty()) co_return failure(problem);
    // Checked before connecting, on the very addresses connected to, so a
    // name cannot resolve one way for the check and another for the fetch.
    // No name leads into a private network: only an address the operator
    // allowed as itself does.
    const bool addressNamed = !entry->subdomains && isAddress(url->host);
    if (!addressNamed) {
      // A name with both public and private addresses keeps its public ones; the fetch fails only
      // when none is left.
      std::erase_if(endpoints, [](const tcp::endpoint& e) { return !isPublicAddress(e.address()); });
    }
    if (endpoints.empty()) co_return failure("address not allowed");

    beast::tcp_stream tcpStream(executor);
    // An absolute time, which covers connecting, the handshake and the exchange alike, and moves
    // along with the stream into the TLS layer.
    tcpStream.expires_at(deadline);
    error_code ec;
    co_await tcpStream.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return failure(problemOf(ec, "cannot connect"));

    std::optional<FetchUrl> redirect;
    FetchOutcome outcome;
    if (url->tls) {
      beast::ssl_stream<beast::tcp_stream> stream(std::move(tcpStream), state->tls);
      // Has to come before the handshake, which is when the name is sent and the certificate
      // checked.
      if (!expectPeer(stream.native_handle(), url->host)) co_return failure("TLS set-up failed");
      co_await stream.async_handshake(asio::ssl::stream_base::client,
                                      asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return failure(problemOf(ec, "TLS: certificate not trusted or handshake failed"));
      outcome = co_await exchange(stream, *url, policy.maxBodyBytes, redirect);
    } else {
      outcome = co_await exchange(tcpStream, *url, policy.maxBodyBytes, redirect);
    }
    if (!redirect) co_return outcome;
    // Tested after the request was made: with maxRedirects at 2, requests go out at counts 0, 1
    // and 2, and a redirect from the third ends the fetch.
    if (redirects == policy.maxRedirects) co_return failure("too many redirects");
    url = std::move(redirect);
  }
}

}  // namespace

Fetcher::Fetcher(FetchPolicy policy) : state_(std::make_shared<State>(std::move(policy))) {}
// Does not stop fetches under way; they hold the state themselves and still call `done`.
Fetcher::~Fetcher() = default;

const FetchPolicy& Fetcher::policy() const noexcept { return state_->policy; }

void Fetcher::fetch(std::string url, asio::any_io_executor executor, std::function<void(FetchOutcome)> done) {
  // Adding before comparing means two threads cannot both take the last place. fetch_add gives the
  // count before this fetch, so with a limit of 256 the 257th sees 256 and is turned away. Relaxed
  // order is enough, as the counter guards no other data.
  if (state_->inFlight.fetch_add(1, std::memory_order_relaxed) >= state_->policy.maxInFlight) {
    state_->inFlight.fetch_sub(1, std::memory_order_relaxed);
    // Posted rather than called directly, so `done` does not run inside the caller's own call,
    // where it might hold a lock.
    asio::post(executor, [done = std::move(done)] { done(failure("too many fetches under way")); });
    return;
  }
  asio::co_spawn(executor, fetchDocument(state_, std::move(url)),
                 [state = state_, done = std::move(done)](std::exception_ptr error, FetchOutcome outcome) {
                   // The place is given back before `done` runs, so a fetch started from there
                   // does not compete with this finished one.
                   state->inFlight.fetch_sub(1, std::memory_order_relaxed);
                   // An exception that escaped the coroutine, such as a failed allocation, becomes
                   // an ordinary outcome, and `done` is called either way.
                   if (error) outcome = failure("internal error");
                   done(std::move(outcome));
                 });
}

}  // namespace emblem::serve
