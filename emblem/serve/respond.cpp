// Responses. Badges are drawn by the library from what the shared front end
// resolved, so a URL gives the same bytes as the command line for the same
// badge.
#include "respond.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <span>

#include "document_request.hpp"
#include "emblemwright/render.hpp"
#include "request_fields.hpp"
#include "xxhash64.hpp"

namespace emblem::serve {
namespace {

// Turns a request head into response bytes appended to `out` and returns an Answer describing them
// for the caller. answer() tries the BadgeCache with the raw target first, then routes the target
// and writes a plain reply, draws a badge or goes on to answerEndpoint. When an endpoint document
// has to be fetched, nothing is appended and the Answer carries the URL in `fetch`; answerFetched
// finishes the request once the entry is there. Each response is described by a Reply and written
// by appendReply, and drawings are offered to the cache only after they were written.
constexpr std::size_t kMaxProblemBytes = 80;

void appendNumber(std::string& out, std::uint64_t n) {
  // The largest 64-bit number has 20 digits, so the conversion cannot run out of room.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, result.ptr);
}

std::string_view reasonOf(int status) noexcept {
  switch (status) {
    case 200: return "OK";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
  }
}

// Holds views only: the body, tag and cache text must live until appendReply has copied them,
// which is why callers keep them in locals of their own.
struct Reply {
  int status = 200;
  std::string_view contentType{};
  std::string_view body{};
  std::string_view etag{};          // 200 and 304 of badges
  std::string_view cacheControl{};  // empty: no-store
  bool allowHeader = false;         // 405
  bool retryAfter = false;          // 503
  bool omitBody = false;            // HEAD and 304
  bool close = false;
};

void appendReply(const Reply& r, std::string_view date, std::string& out) {
  out += "HTTP/1.1 ";
  appendNumber(out, static_cast<std::uint64_t>(r.status));
  out += ' ';
  out += reasonOf(r.status);
  out += "\r\nDate: ";
  out += date;
  out += "\r\nServer: emblem\r\n";
  if (!r.contentType.empty()) {
    out += "Content-Type: ";
    out += r.contentType;
    out += "\r\n";
  }
  // A 304 states no length. A HEAD answer does, and it is that of the body a GET would get, so
  // `body` is filled even when omitBody is set.
  if (r.status != 304) {
    out += "Content-Length: ";
    appendNumber(out, r.body.size());
    out += "\r\n";
  }
  if (!r.etag.empty()) {
    out += "ETag: ";
    out += r.etag;
    out += "\r\n";
  }
  out += "Cache-Control: ";
  // Nothing is kept by clients unless the caller asked for it, so plain replies and faulty
  // requests need no setting of their own.
  out += r.cacheControl.empty() ? std::string_view("no-store") : r.cacheControl;
  out += "\r\nX-Content-Type-Options: nosniff\r\n";
  if (r.allowHeader) out += "Allow: GET, HEAD\r\n";
  if (r.retryAfter) out += "Retry-After: 1\r\n";
  if (r.close) out += "Connection: close\r\n";
  out += "\r\n";
  if (!r.omitBody) out += r.body;
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cutUtf8(std::string_view text, std::size_t limit) noexcept {
  if (text.size() <= limit) return text;
  // text[end] is the first byte to be cut. While it continues a character the cut moves back: with
  // a limit of 80 and a three-byte character at 79 to 81, the text ends before 79.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  return text.substr(0, end);
}

// A badge has room for a short problem only.
std::string shortProblem(std::string_view problem) {
  std::string text(cutUtf8(problem, kMaxProblemBytes));
  // The dots come on top of the limit, so a shortened problem has up to 83 bytes.
  if (text.size() < problem.size()) text += "...";
  return text;
}

constexpr std::string_view kSvg = "image/svg+xml; charset=utf-8";
constexpr std::string_view kPng = "image/png";
constexpr std::string_view kText = "text/plain; charset=utf-8";

// "public, max-age=N" in `buffer`.
std::string_view publicFor(int maxAgeSeconds, std::span<char, 48> buffer) {
  // The prefix takes 16 characters and an int at most 11, so 48 are enough. The view returned
  // points into `buffer`, which must outlive the Reply that uses it.
  static constexpr std::string_view kPublic = "public, max-age=";
  kPublic.copy(buffer.data(), kPublic.size());
  const char* end = std::to_chars(buffer.data() + kPublic.size(), buffer.data() + buffer.size(), maxAgeSeconds).ptr;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// 200, or 304 when the client holds these bytes already.
Answer answerBadge(const RequestHead& head, bool close, std::string_view date, const BadgeCache::Entry& badge,
                   std::string& out, RouteLabel label = RouteLabel::badge) {
  char cacheControl[48];
  Reply reply;
  reply.close = close;
  reply.omitBody = head.method == "HEAD";
  reply.contentType = badge.png ? kPng : kSvg;
  reply.body = badge.body;
  reply.etag = badge.tag;
  reply.cacheControl = publicFor(badge.maxAgeSeconds, cacheControl);
  // The client may send several If-None-Match fields; one match in any of them is enough.
  for (std::size_t i = 0; i < head.ifNoneMatchCount; ++i) {
    if (noneMatchNames(head.ifNoneMatch[i], badge.tag)) {
      reply.status = 304;
      reply.omitBody = true;
      break;
    }
  }
  appendReply(reply, date, out);
  return Answer{label, reply.status, reply.status == 304 ? 0 : badge.body.size()};
}

// An error badge for an endpoint route: kept by clients for `maxAgeSeconds`
// when that is above 0 (a document server's failure, asked again soon),
// not at all otherwise (the request itself is wrong).
Answer answerEndpointError(const RequestHead& head, bool close, std::string_view date, int status,
                           std::string_view problem, int maxAgeSeconds, std::string& out) {
  const std::string body = errorBadge(problem);
  char cacheControl[48];
  Reply reply;
  reply.status = status;
  reply.close = close;
  reply.omitBody = head.method == "HEAD";
  reply.contentType = kSvg;
  reply.body = body;
  // Left empty for 0 or less, which appendReply turns into no-store.
  if (maxAgeSeconds > 0) reply.cacheControl = publicFor(maxAgeSeconds, cacheControl);
  appendReply(reply, date, out);
  return Answer{RouteLabel::endpoint, status, body.size()};
}

// Plain 404, as for a route that does not exist.
Answer answerNotFound(const RequestHead& head, bool close, std::string_view date, RouteLabel label,
                      std::string& out) {
  Reply reply;
  reply.status = 404;
  reply.close = close;
  reply.omitBody = head.method == "HEAD";
  reply.contentType = kText;
  reply.body = "not found\n";
  appendReply(reply, date, out);
  return Answer{label, reply.status, reply.body.size()};
}

bool givenInUrl(const Route& route, const Field* field) {
  // Compares addresses, not names: `field` has to point to the same Field object that the route
  // recorded.
  return std::find(route.given.begin(), route.given.end(), field) != route.given.end();
}

// Whether the URL, rather than the document, holds what `error` is about.
bool urlsFault(const UsageError& error, const Route& route) {
  // Decides between 400 and a fault of the document. A bad colour that came from the document is
  // the document's fault; the same colour given in the URL, which overrides the document, is the
  // client's.
  switch (error.problem()) {
    case UsageError::Problem::badValue: return givenInUrl(route, error.field());
    case UsageError::Problem::nothingToDraw:
      return givenInUrl(route, fieldNamed("label")) || givenInUrl(route, fieldNamed("value"));
    case UsageError::Problem::other: break;  // an icon or a format the service lacks
  }
  return true;
}

// Whether a kept drawing is still the one to give: a fetched document until
// it expires, a folder's while its file is unchanged.
bool stillCurrent(const BadgeCache::Entry& hit, const ServiceConfig& config) {
  // A badge without a document depends on its URL alone and does not go stale.
  if (!hit.document) return true;
  if (hit.documentName.empty()) return hit.document->expires > EndpointClock::now();
  // Comparing pointers is enough: the kept drawing shares ownership of its entry, so that address
  // cannot be reused for a newer one while the two are compared.
  return config.endpoints != nullptr && config.endpoints->named(hit.documentName) == hit.document;
}

// An endpoint route's answer; `fetched` is the entry a fetch just gave, or
// null to look the document up.
Answer answerEndpoint(const RequestHead& head, bool close, const ServiceConfig& config, std::string_view date,
                      std::string& out, const Route& route, std::shared_ptr<const EndpointEntry> entry,
                      BadgeCache* cache) {
  const auto error = [&](int status, std::string_view problem, int maxAgeSeconds = 0) {
    return answerEndpointError(head, close, date, status, problem, maxAgeSeconds, out);
  };
  // A target that could not be understood is refused before any lookup.
  if (!route.problem.empty()) return error(400, route.problem);
  EndpointLookup* const endpoints = config.endpoints;
  bool hit = false;
  if (route.documentName) {
    // A named document is looked up here whatever `entry` held. No service, no folder and no such
    // entry all give the same plain 404.
    if (endpoints == nullptr || !(entry = endpoints->named(*route.documentName)))
      return answerNotFound(head, close, date, RouteLabel::endpoint, out);
  } else if (!entry) {
    if (endpoints == nullptr) return error(403, "endpoint: no host allowed");
    // Must come before both the lookup and the fetch: the service's fetch() expects a URL that
    // refusal() let through.
    if (const auto refused = endpoints->refusal(*route.documentUrl))
      return error(refused->status, "endpoint: " + refused->problem);
    entry = endpoints->kept(*route.documentUrl);
    if (!entry) {
      // Nothing has been written to `out` at this point. The caller sees `fetch` set, gets the
      // document and comes back through answerFetched.
      Answer waiting;
      waiting.route = RouteLabel::endpoint;
      waiting.fetch = *route.documentUrl;
      return waiting;
    }
    // Set only for an entry kept from before; one that was just fetched, or read from the folder,
    // does not count as a hit.
    hit = true;
  }
  // A document server's failure is a bad gateway; a folder's broken
  // document the service's own.
  const int documentStatus = route.documentName ? 500 : 502;
  // An entry without a document is a remembered failure. It is answered with its own age, so
  // clients ask again when that has passed.
  if (!entry->document) {
    return error(entry->missing ? 404 : documentStatus, "endpoint: " + entry->problem, entry->maxAgeSeconds);
  }
  // Only the request is replaced in the copy; the original route still tells urlsFault which
  // fields the URL gave.
  Route drawn = route;
  drawn.request = documentRequest(*entry->document, route);
  BadgeCache::Entry badge;
  try {
    badge = drawBadge(drawn, config);
  } catch (const UsageError& e) {
    // A faulty URL is answered without an age, a faulty document with the entry's, since the
    // document may be mended while the URL stays the same.
    if (urlsFault(e, route)) return error(400, urlMessage(e, head.target));
    return error(documentStatus, "endpoint: " + documentMessage(e), entry->maxAgeSeconds);
  } catch (const std::exception&) {
    return error(500, "cannot draw this badge");
  }
  // Ties the drawing to the entry it was made from, which stillCurrent checks later. `entry` is
  // empty from here on, so the error answers that read it have to come earlier.
  badge.document = std::move(entry);
  // An empty name is how stillCurrent and answer() tell a fetched document from one in the folder.
  if (route.documentName) badge.documentName = *route.documentName;
  Answer a = answerBadge(head, close, date, badge, out, RouteLabel::endpoint);
  a.endpointHit = hit;
  if (cache != nullptr) cache->put(head.target, std::move(badge));
  return a;
}

}  // namespace

// The pointer is good only until the next put(), which may erase the entry or empty the whole
// cache.
const BadgeCache::Entry* BadgeCache::find(std::string_view target) const {
  const auto it = entries_.find(target);
  return it == entries_.end() ? nullptr : &it->second;
}

bool BadgeCache::seenBefore(std::string_view target) noexcept {
  // Setting the lowest bit keeps the fingerprint from being 0, so a zeroed slot matches no target.
  // Targets that share a slot push each other out, which only delays their being kept.
  const std::size_t fingerprint = Hash{}(target) | 1;
  std::size_t& slot = seen_[fingerprint % seen_.size()];
  if (slot == fingerprint) return true;
  slot = fingerprint;
  return false;
}

// Keeps a drawing from the second time its target is offered; the first time only leaves a
// fingerprint, so URLs asked for once do not fill the cache.
void BadgeCache::put(std::string_view target, Entry entry) {
  // The same formula must serve for adding and for taking away, or bytes_ drifts from what is
  // held. The 64 is a flat allowance on top of the texts.
  const auto costOf = [target](const Entry& e) { return target.size() + e.body.size() + e.tag.size() + 64; };
  const std::size_t cost = costOf(entry);
  if (cost > budget_ / 16) return;  // a big icon badge would crowd out the rest
  // An endpoint badge drawn again from a newer document replaces the old.
  if (const auto kept = entries_.find(target); kept != entries_.end()) {
    // Has to be taken off before the erase, which destroys the entry being measured.
    bytes_ -= costOf(kept->second);
    entries_.erase(kept);
  } else if (!seenBefore(target)) {
    return;
  }
  // No order of use is kept, so a full cache is emptied as a whole. The new entry then fits, being
  // at most a sixteenth of the budget.
  if (bytes_ + cost > budget_) {
    entries_.clear();
    bytes_ = 0;
  }
  if (entries_.try_emplace(std::string(target), std::move(entry)).second) bytes_ += cost;
}

std::string entityTag(std::string_view body) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t h = internal::xxhash64(body);
  // Starts as 18 quotes, of which places 1 to 16 are overwritten with hex digits from the back: a
  // hash ending in 2f puts f at 16 and 2 at 15. The outer quotes stay as part of the tag.
  std::string tag(18, '"');
  for (int i = 16; i >= 1; --i, h >>= 4) tag[static_cast<std::size_t>(i)] = kHex[h & 0xf];
  return tag;
}

// Walks a comma-separated list of quoted tags; `tag` must include its quotes. Text that breaks the
// form ends the search with false, which costs a full answer and never a wrong 304.
bool noneMatchNames(std::string_view field, std::string_view tag) noexcept {
  while (!field.empty()) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t' || field.front() == ',')) {
      field.remove_prefix(1);
    }
    if (field.empty()) break;
    if (field.front() == '*') return true;
    // The weak mark is dropped, so a tag that a proxy weakened on the way still matches.
    if (field.substr(0, 2) == "W/") field.remove_prefix(2);
    if (field.empty() || field.front() != '"') return false;
    const std::size_t close = field.find('"', 1);
    if (close == std::string_view::npos) return false;
    if (field.substr(0, close + 1) == tag) return true;
    field.remove_prefix(close + 1);
  }
  return false;
}

// Throws UsageError for a badge that cannot be drawn as asked; callers turn that and other
// exceptions into error badges. config.logos must be set, and config.icons whenever the route
// names an icon.
BadgeCache::Entry drawBadge(const Route& route, const ServiceConfig& config) {
  BadgeRequest request = route.request;
  const FolderIcon* icon = nullptr;
  if (route.icon) {
    icon = config.icons->find(*route.icon);
    if (icon == nullptr) throw UsageError("unknown icon '" + *route.icon + "'");
    request.icon = icon->path;
  }
  ResolvedBadge badge = resolve(request);
  // The exact layouts embed an icon as PNG whatever it holds; an SVG one
  // would be a broken picture there.
  if (icon != nullptr && icon->kind != emblemwright::ImageKind::png &&
      badge.layout != emblemwright::Revision::fitted) {
    throw UsageError("icon '" + *route.icon + "' is not a PNG; layouts r1-r3 take PNG icons only");
  }
  attachLogo(badge, *config.logos);
  BadgeCache::Entry drawn;
  drawn.body = emblemwright::toSvg(emblemwright::makeBadge(badge.options), badge.layout);
  // A PNG is made from the finished SVG, so both formats show the same drawing.
  if (badge.png) {
    if (config.png == nullptr) throw UsageError("no PNG output in this service");
    drawn.body = config.png(drawn.body, badge.pngScale);
    drawn.png = true;
  }
  // Taken after the conversion, so the tag stands for the bytes sent and not for the SVG behind
  // them.
  drawn.tag = entityTag(drawn.body);
  // A badge may ask to be kept longer, never for less than the operator
  // allows and never for more than a day.
  drawn.maxAgeSeconds = config.maxAgeSeconds;
  if (badge.cacheSeconds) {
    constexpr std::int64_t kDay = 86400;
    // With 300 from the operator, a badge asking for 60 gets 300, one asking for 3600 gets 3600
    // and one asking for 200000 gets 86400. An operator's value above a day stands as it is.
    drawn.maxAgeSeconds = static_cast<int>(
        std::max<std::int64_t>(config.maxAgeSeconds, std::min(*badge.cacheSeconds, kDay)));
  }
  return drawn;
}

std::string renderBadge(const Route& route, const ServiceConfig& config) {
  return drawBadge(route, config).body;
}

BadgeRequest documentRequest(const EndpointDocument& document, const Route& route) {
  BadgeRequest q = requestOf(document);
  // The URL wins over the document: a document labelled build, asked for with label=ci, is drawn
  // as ci.
  for (const Field* field : route.given) copyField(*field, route.request, q);
  // Taken from the route even when it is not among the given fields, so a document has no say in
  // the format.
  q.format = route.request.format;
  return q;
}

std::string errorBadge(std::string_view problem) {
  BadgeRequest request;
  request.label = "error";
  request.value = shortProblem(problem);
  request.color = "red";
  const ResolvedBadge badge = resolve(request);
  return emblemwright::toSvg(emblemwright::makeBadge(badge.options), badge.layout);
}

Answer answer(const RequestHead& head, bool close, const ServiceConfig& config, std::string_view date,
              std::string& out, BadgeCache* cache) {
  const bool isHead = head.method == "HEAD";
  // Other methods skip the cache, so that they reach the 405 below even when the target has a
  // drawing kept.
  if (cache != nullptr && (isHead || head.method == "GET")) {
    const BadgeCache::Entry* hit = cache->find(head.target);
    // A drawing gone stale is not removed here; the request runs on as if nothing were kept, and
    // put() replaces the old drawing with the new one.
    if (hit != nullptr && stillCurrent(*hit, config)) {
      if (!hit->document) return answerBadge(head, close, date, *hit, out);
      Answer a = answerBadge(head, close, date, *hit, out, RouteLabel::endpoint);
      // Only drawings from fetched documents count as hits, as in answerEndpoint.
      a.endpointHit = hit->documentName.empty();
      return a;
    }
  }
  const Route route = routeTarget(head.target);
  Reply reply;
  reply.close = close;
  reply.omitBody = isHead;
  Answer result;
  // Declared out here because reply.body may view it until appendReply at the end.
  std::string body;

  switch (route.kind) {
    case RouteKind::badge: result.route = RouteLabel::badge; break;
    case RouteKind::endpoint: result.route = RouteLabel::endpoint; break;
    case RouteKind::badRequest: result.route = RouteLabel::badge; break;
    case RouteKind::healthz: result.route = RouteLabel::healthz; break;
    case RouteKind::metrics: result.route = RouteLabel::metrics; break;
    case RouteKind::notFound: result.route = RouteLabel::none; break;
  }

  // Comes before the method check, so a POST to an unknown path gets 404 and not 405.
  if (route.kind == RouteKind::notFound) return answerNotFound(head, close, date, RouteLabel::none, out);
  if (head.method != "GET" && !isHead) {
    reply.status = 405;
    reply.contentType = kText;
    reply.body = "only GET and HEAD are answered\n";
    reply.allowHeader = true;
  } else if (route.kind == RouteKind::healthz) {
    reply.contentType = kText;
    reply.body = "ok\n";
  } else if (route.kind == RouteKind::metrics) {
    body = config.metrics != nullptr ? config.metrics->render() : std::string();
    reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
    reply.body = body;
  } else if (route.kind == RouteKind::endpoint) {
    return answerEndpoint(head, close, config, date, out, route, nullptr, cache);
  } else {
    reply.contentType = kSvg;
    try {
      // Thrown so that a target the router rejected takes the same way to a 400 badge as a mistake
      // found while drawing.
      if (route.kind == RouteKind::badRequest) throw UsageError(route.problem);
      BadgeCache::Entry drawn = drawBadge(route, config);
      const Answer a = answerBadge(head, close, date, drawn, out);
      // Only now may the drawing be moved away: answerBadge read its body and tag through views.
      if (cache != nullptr) cache->put(head.target, std::move(drawn));
      return a;
    } catch (const UsageError& e) {
      reply.status = 400;
      body = errorBadge(urlMessage(e, head.target));
    } catch (const std::exception&) {
      // An operator's icon that went away, a size out of range: not the
      // client's fault, and nothing about the machine goes to the client.
      reply.status = 500;
      body = errorBadge("cannot draw this badge");
    }
    reply.body = body;
  }
  appendReply(reply, date, out);
  result.status = reply.status;
  result.bodyBytes = reply.status == 304 ? 0 : reply.body.size();
  return result;
}

// `head` must still be readable when the fetch ends, since its views point into the request buffer
// and the target is routed again. Given an entry, answerEndpoint skips the refusal check and the
// lookup, which the first pass already made.
Answer answerFetched(const RequestHead& head, bool close, const ServiceConfig& config, std::string_view date,
                     std::string& out, const std::shared_ptr<const EndpointEntry>& entry, BadgeCache* cache) {
  return answerEndpoint(head, close, config, date, out, routeTarget(head.target), entry, cache);
}

Answer answerBusy(std::string_view date, std::string& out) {
  Reply reply;
  reply.status = 503;
  // No request is looked at here, so the body is written in any case and the connection ends with
  // it.
  reply.close = true;
  reply.retryAfter = true;
  reply.contentType = kText;
  reply.body = "too many clients\n";
  appendReply(reply, date, out);
  return Answer{RouteLabel::none, reply.status, reply.body.size()};
}

Answer answerUnreadable(const HeadParse& parse, std::string_view date, std::string& out) {
  Reply reply;
  // A head that could not be read does not tell where the next request starts, so the connection
  // cannot be used further.
  reply.close = true;
  reply.contentType = kText;
  std::string body;
  switch (parse.status) {
    case HeadStatus::targetTooLong:
      reply.status = 414;
      reply.body = "request target too long\n";
      break;
    case HeadStatus::headersTooLarge:
      reply.status = 431;
      reply.body = "request header fields too large\n";
      break;
    default:
      reply.status = 400;
      // The problem is a view without a line end, so the text is built in a local that lasts until
      // appendReply.
      body = std::string(parse.problem) + "\n";
      reply.body = body;
      break;
  }
  appendReply(reply, date, out);
  return Answer{RouteLabel::none, reply.status, reply.body.size()};
}

}  // namespace emblem::serve
