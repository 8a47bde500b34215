// An endpoint document as the service keeps it, whether it came over the
// network or from the operator's folder, and the times it is kept for.
// Plain data without sockets, so that the answers (respond.hpp) and their
// fuzz target can draw from it without the fetcher.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "endpoint_document.hpp"

namespace emblem::serve {

using EndpointClock = std::chrono::steady_clock;

// What a fetch gave: the body, or a short reason for people ("timeout",
// "host not allowed", "status 404", ...), drawn into the error badge.
struct FetchOutcome {
  std::string body;
  std::string problem;  // empty: the body is the document
};

// A document as it was read, or why it could not be: "timeout", "invalid
// json: line 1, column 9: ...". Shared, never changed after it is made.
struct EndpointEntry {
  std::optional<EndpointDocument> document;
  std::string problem;
  EndpointClock::time_point expires;
  int maxAgeSeconds = 0;  // what the badge's Cache-Control may promise
  bool missing = false;   // the folder holds no such document
};

// How long documents and failures are kept.
struct EndpointTimes {
  std::chrono::seconds least{300};   // the operator's --max-age: a document is kept at least this long
  std::chrono::seconds most{86400};  // never longer, whatever it asks
  std::chrono::seconds failure{10};  // a failed fetch, so a broken server is not asked at every request
};

// The entry for a document read from `body`, or the fetch's problem.
std::shared_ptr<const EndpointEntry> entryFor(const FetchOutcome& outcome, const EndpointTimes& times,
                                              EndpointClock::time_point now);

// The documents endpoint badges are drawn from, as the answers ask for
// them; the service makes one at start-up (endpoint_service.hpp). Every
// call may come from any worker thread.
class EndpointLookup {
 public:
  struct Counts {
    std::uint64_t fetches = 0;  // fetches started
    std::uint64_t failures = 0;  // of those, the ones that gave no document
  };
  virtual ~EndpointLookup() = default;

  // Why a URL may not be fetched: 400 and "invalid URL", 403 and "no host
  // allowed" or "host not allowed".
  struct Refusal {
    int status;
    std::string problem;
  };
  // Nothing when `url` may be fetched.
  virtual std::optional<Refusal> refusal(std::string_view url) const = 0;
  // The entry kept for `url` when it has not expired; null: it must be
  // fetched.
  virtual std::shared_ptr<const EndpointEntry> kept(const std::string& url) = 0;
  // The folder's document `name` as it is now; null when there is no
  // folder. `name` must pass isDocumentName.
  virtual std::shared_ptr<const EndpointEntry> named(std::string_view name) = 0;
  virtual Counts counts() const noexcept = 0;
};

}  // namespace emblem::serve
