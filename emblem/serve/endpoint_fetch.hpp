// Fetching endpoint documents over HTTP and HTTPS: the one place where the
// service reaches out, so everything about it is bounded and asked of the
// operator's policy. A fetch goes only to a host the operator allowed, on
// the port they allowed, to addresses checked before the connection is
// made (a private, loopback or link-local address only when the operator
// allowed that address itself: no host name, wildcard or not, resolves into
// a private network), within one deadline for the whole
// exchange, with a bounded head and body, at most a few redirects (each
// checked like the first URL), and only for a JSON or text answer.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "endpoint_entry.hpp"

namespace emblem::serve {

// One --endpoint-allow entry: HOST[:PORT], `*.example.com` for the
// subdomains of example.com (not example.com itself), an IPv6 address in
// brackets. Without a port, only the scheme's own (80 or 443).
struct AllowedHost {
  std::string host;  // lower case, no trailing dot, no brackets
  std::uint16_t port = 0;
  bool subdomains = false;
};

// The entry `text` stands for, or nothing when it is not one.
std::optional<AllowedHost> parseAllowedHost(std::string_view text);

// An http or https URL, split. No user information, no fragment.
struct FetchUrl {
  bool tls = false;
  std::string host;  // lower case, no brackets
  std::uint16_t port = 0;
  std::string target;  // path and query, "/" at least
};

std::optional<FetchUrl> parseFetchUrl(std::string_view url);

// `location` (a redirect's Location) taken relative to `base`.
std::optional<FetchUrl> resolveLocation(const FetchUrl& base, std::string_view location);

// The allow entry `url` falls under, or nothing.
const AllowedHost* allowedEntry(const std::vector<AllowedHost>& allowed, const FetchUrl& url) noexcept;

// False for loopback, private, link-local, shared (carrier-grade NAT),
// unspecified, multicast, documentation and reserved addresses, and for IPv6
// forms that carry one of those IPv4 addresses.
bool isPublicAddress(const boost::asio::ip::address& address) noexcept;

struct FetchPolicy {
  std::vector<AllowedHost> allowed;         // empty: endpoint badges are off
  std::chrono::milliseconds timeout{3000};  // connect to the last body byte, redirects included
  std::size_t maxBodyBytes = 64 * 1024;
  int maxRedirects = 2;
  std::size_t maxInFlight = 256;  // fetches at once, a socket each; more fail at once
  std::optional<std::string> caFile{};  // certificates trusted besides the system's own
};

class Fetcher {
 public:
  // Raises std::runtime_error when the certificate store cannot be loaded.
  explicit Fetcher(FetchPolicy policy);
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  const FetchPolicy& policy() const noexcept;

  // Fetches `url` on `executor` and calls `done` there with the outcome.
  // Never throws; every failure is an outcome.
  void fetch(std::string url, boost::asio::any_io_executor executor, std::function<void(FetchOutcome)> done);

  // The policy and the TLS context, shared with the fetches under way.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace emblem::serve
