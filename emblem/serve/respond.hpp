// Answers: from a request head to the bytes of the whole HTTP response. No
// sockets here; the connection code only moves the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "endpoint_entry.hpp"
#include "http_request.hpp"
#include "icon_folder.hpp"
#include "logo.hpp"
#include "metrics.hpp"
#include "route.hpp"

namespace emblem::serve {

struct ServiceConfig {
  int maxAgeSeconds = 300;
  // The operator's icons (--icons), read at start-up: `icon=NAME` picks
  // one of their files, the only way a path reaches a badge.
  std::shared_ptr<const IconFolder> icons = std::make_shared<IconFolder>();
  const Metrics* metrics = nullptr;  // for /metrics
  // Draws a document as PNG at a scale, where the program can (emblem's
  // png.hpp); null: .png badges are answered 400.
  std::string (*png)(std::string_view svg, int scale) = nullptr;
  // The named logos, loaded once at start-up (none: no set installed).
  std::shared_ptr<const LogoNames> logos = std::make_shared<LoadedLogos>(std::nullopt);
  // Endpoint documents; null: endpoint badges are off.
  EndpointLookup* endpoints = nullptr;
};

// Drawn badges by request target, for one worker thread. A target always
// gives the same bytes (the icons are fixed at start-up), so a repeated URL,
// which is most of a badge service's traffic, costs no drawing, no hashing
// and no icon read. Bounded: when the budget is spent the cache starts
// over, which costs one redraw per URL and keeps the bound exact. A URL is
// kept the second time it is drawn, so that URLs asked for once (a flood of
// distinct ones, say) cost no entry and never push the others out.
class BadgeCache {
 public:
  struct Entry {
    std::string body;
    std::string tag;
    int maxAgeSeconds = 0;  // Cache-Control's max-age
    bool png = false;       // image/png rather than SVG
    // An endpoint badge's document, and the folder's name for it: the
    // entry holds while that document is still the one to draw.
    std::shared_ptr<const EndpointEntry> document{};
    std::string documentName{};
  };
  explicit BadgeCache(std::size_t budgetBytes) : budget_(budgetBytes) {}
  const Entry* find(std::string_view target) const;
  void put(std::string_view target, Entry entry);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // Whether `target` was drawn before (and not kept), as far as a small
  // table of fingerprints remembers; notes it otherwise.
  bool seenBefore(std::string_view target) noexcept;

  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  std::size_t bytes_ = 0;
  std::size_t budget_;
  std::array<std::size_t, 2048> seen_{};  // fingerprints by their low bits; 0 is none
};

struct Answer {
  RouteLabel route = RouteLabel::none;
  int status = 0;
  std::size_t bodyBytes = 0;  // counted even when HEAD leaves the body out
  bool endpointHit = false;   // drawn from a document kept from an earlier fetch
  // Set when nothing was appended: the endpoint document of this URL must
  // be fetched first, and the request answered by answerFetched.
  std::optional<std::string> fetch{};
};

// Appends the response to a complete request head. `close` adds
// "Connection: close" (the connection ends after this answer). `date` is
// the Date field value. `cache`, when given, is asked first and keeps what
// is drawn.
Answer answer(const RequestHead& head, bool close, const ServiceConfig& config, std::string_view date,
              std::string& out, BadgeCache* cache = nullptr);

// Appends the response to a head whose answer asked for a fetch, now that
// the fetch gave `entry`.
Answer answerFetched(const RequestHead& head, bool close, const ServiceConfig& config, std::string_view date,
                     std::string& out, const std::shared_ptr<const EndpointEntry>& entry,
                     BadgeCache* cache = nullptr);

// Appends the response to a head that could not be read (malformed, target
// or headers too long); these always close the connection.
Answer answerUnreadable(const HeadParse& parse, std::string_view date, std::string& out);

// Appends the answer to a connection past --max-connections: 503 with
// Retry-After, closing, with the headers of every other answer.
Answer answerBusy(std::string_view date, std::string& out);

// The SVG document a badge route asks for, its tag, and how long clients
// may keep it (config.maxAgeSeconds, or the badge's cache_seconds within
// that and a day). Raises UsageError when the request is not a badge one
// can draw.
BadgeCache::Entry drawBadge(const Route& route, const ServiceConfig& config);

// drawBadge's document alone.
std::string renderBadge(const Route& route, const ServiceConfig& config);

// The request an endpoint document asks for, with the fields the route's
// query gave over the document's, and lightgrey where neither names a
// colour (what the document format's users expect).
BadgeRequest documentRequest(const EndpointDocument& document, const Route& route);

// A small red badge saying what is wrong with a request.
std::string errorBadge(std::string_view problem);

// A strong entity tag for `body`: its XXH64 hash (seed 0) in hex, quoted.
std::string entityTag(std::string_view body);

// Whether an If-None-Match field value names `tag` (weak comparison, as the
// field asks for; "*" names any).
bool noneMatchNames(std::string_view fieldValue, std::string_view tag) noexcept;

}  // namespace emblem::serve
