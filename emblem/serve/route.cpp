// Targets to routes. Everything from the URL ends up as text in a
// BadgeRequest, put where the request table says and checked by the shared
// front end, except a file field, which stays a name.
#include "route.hpp"

#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>
#include <vector>

#include "emblemwright/metrics/utf8.hpp"
#include "request_fields.hpp"

namespace emblem::serve {
namespace {

constexpr std::string_view kBadgePrefix = "/badge/";
constexpr std::string_view kEndpoint = "/endpoint";

int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Route badRequest(std::string problem) {
  Route r;
  r.kind = RouteKind::badRequest;
  r.problem = std::move(problem);
  return r;
}

// Text from the URL becomes badge text: it must be UTF-8 and hold no
// control characters. The fitted layout would draw such bytes as U+FFFD,
// but a URL may ask for a revision, which draws bytes as they are, and a
// URL that holds them is a mistake better answered than drawn.
bool checkedText(std::string_view text, std::string& problem) {
  // One pass: ASCII, most of any URL, costs a comparison per byte.
  bool control = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      control = control || c < 0x20 || c == 0x7f;
      ++at;
      continue;
    }
    const metrics::Utf8Step step = metrics::decodeUtf8(text, at);
    if (!step.valid) {
      problem = "invalid UTF-8";
      return false;
    }
    at += step.length;
  }
  if (control) problem = "control character in the text";
  return !control;
}

std::optional<std::string> decodeText(std::string_view raw, bool plusIsSpace, std::string& problem) {
  std::optional<std::string> text = percentDecode(raw, plusIsSpace);
  if (!text) {
    problem = "invalid percent-encoding";
    return std::nullopt;
  }
  if (!checkedText(*text, problem)) return std::nullopt;
  return text;
}

// The parts of LABEL-VALUE-COLOR: split at single dashes, a doubled dash
// being a dash of the text. Nothing when there are more than three.
std::optional<std::array<std::string_view, 3>> dashedParts(std::string_view raw, std::size_t& count) {
  std::array<std::string_view, 3> parts;
  count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '-') continue;
    if (i + 1 < raw.size() && raw[i + 1] == '-') {
      ++i;
      continue;
    }
    if (count == 2) return std::nullopt;
    parts[count++] = raw.substr(start, i - start);
    start = i + 1;
  }
  parts[count++] = raw.substr(start);
  return parts;
}

// A part of the path as badge text: "--" a dash, "__" an underscore, "_" a
// space, and percent-decoded, in one pass over the raw bytes, so that an
// escaped "%5F" stays an underscore and "%2D" a dash. False, with
// `problem` set, for what cannot be badge text.
bool decodePathPart(std::string_view raw, std::string& out, std::string& problem) {
  out.clear();
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '%') {
      const int high = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
      const int low = high >= 0 ? hexValue(raw[i + 2]) : -1;
      if (low < 0) {
        problem = "invalid percent-encoding in the path";
        return false;
      }
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if ((c == '-' || c == '_') && i + 1 < raw.size() && raw[i + 1] == c) {
      out += c;
      ++i;
    } else {
      out += c == '_' ? ' ' : c;
    }
  }
  if (checkedText(out, problem)) return true;
  problem += " in the path";
  return false;
}

// A flag in a URL: present alone or as true/1 is on, false/0 off.
std::optional<bool> urlFlag(std::string_view value) noexcept {
  if (value.empty() || value == "true" || value == "1") return true;
  if (value == "false" || value == "0") return false;
  return std::nullopt;
}

// Applies one query parameter where the table keeps its field; the front
// end checks the value later. False, with the route's problem set, for a
// value that is wrong already as text.
bool applyParameter(std::string_view key, std::string value, Route& route) {
  const Field* field = fieldForUrlKey(key);
  if (field == nullptr) return true;  // a cache buster, a tracking tag
  bool ok = true;
  std::visit(
      [&](auto member) {
        auto& slot = route.request.*member;
        using Kept = std::remove_cvref_t<decltype(slot)>;
        if constexpr (std::is_same_v<Kept, std::optional<bool>>) {
          slot = urlFlag(value);
          if (!slot) {
            route.problem = "invalid " + std::string(key) + " '" + value + "': neither true nor false";
            ok = false;
          }
        } else if constexpr (std::is_same_v<Kept, std::vector<std::string>>) {
          slot.push_back(std::move(value));
        } else if (field->kind == Kind::path) {
          route.icon = std::move(value);  // a name, never a path
        } else {
          slot = std::move(value);
        }
      },
      field->slot);
  if (ok && std::find(route.given.begin(), route.given.end(), field) == route.given.end())
    route.given.push_back(field);
  return ok;
}

// A query key as text: most need no decoding, and then no copy.
std::optional<std::string_view> decodedKey(std::string_view raw, std::string& storage, std::string& problem) {
  if (raw.find_first_of("%+") == std::string_view::npos) {
    if (!checkedText(raw, problem)) return std::nullopt;
    return raw;
  }
  auto decoded = decodeText(raw, true, problem);
  if (!decoded) return std::nullopt;
  storage = std::move(*decoded);
  return std::string_view(storage);
}

// Hands each parameter of `query` to `take(key, raw value)`, the key
// decoded; stops when `take` gives false. False, with `problem` set, for a
// key that does not decode.
template <class Take>
bool walkQuery(std::string_view query, std::string& problem, Take take) {
  std::string storage;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const auto key = decodedKey(pair.substr(0, eq), storage, problem);
    if (!key) {
      problem += " in the query";
      return false;
    }
    if (!take(*key, eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1))) return false;
  }
  return true;
}

bool applyQuery(std::string_view query, Route& route) {
  return walkQuery(query, route.problem, [&route](std::string_view key, std::string_view raw) {
    // A data: URI pasted into a URL keeps its base64 "+" as it is.
    std::string problem;
    auto value = decodeText(raw, !raw.starts_with("data:"), problem);
    if (!value) {
      route.problem = problem + " in " + std::string(key);
      return false;
    }
    return applyParameter(key, std::move(*value), route);
  });
}

Route badgeRoute(std::string_view path, std::string_view query) {
  std::string_view rest = path.substr(kBadgePrefix.size());
  if (rest.size() > 4 && rest.ends_with(".svg")) rest.remove_suffix(4);
  const bool png = rest.size() > 4 && rest.ends_with(".png");
  if (png) rest.remove_suffix(4);
  // Label, value and colour as the path gives them, still escaped.
  std::array<std::string_view, 3> parts;
  std::size_t count = 0;
  if (rest.find('/') == std::string_view::npos) {
    const auto dashed = dashedParts(rest, count);
    if (!dashed || count < 2) return Route{};
    parts = *dashed;
    // VALUE-COLOR is a badge without a label.
    if (count == 2) parts = {std::string_view(), parts[0], parts[1]};
    count = 3;
  } else {
    for (std::string_view left = rest;;) {
      if (count == 3) return Route{};
      const std::size_t slash = left.find('/');
      parts[count++] = left.substr(0, slash);
      if (slash == std::string_view::npos) break;
      left.remove_prefix(slash + 1);
    }
  }
  Route route;
  route.kind = RouteKind::badge;
  std::string problem;
  if (!decodePathPart(parts[0], route.request.label, problem) ||
      !decodePathPart(parts[1], route.request.value, problem))
    return badRequest(std::move(problem));
  if (count == 3) {
    if (!decodePathPart(parts[2], route.request.color.emplace(), problem))
      return badRequest(std::move(problem));
  }
  if (png) route.request.format = "png";
  if (!applyQuery(query, route)) return badRequest(std::move(route.problem));
  return route;
}

// A "." suffix the route understands: the format, taken off `rest`.
void takeFormatSuffix(std::string_view& rest, Route& route) {
  if (rest.ends_with(".svg")) {
    rest.remove_suffix(4);
  } else if (rest.ends_with(".png")) {
    rest.remove_suffix(4);
    route.request.format = "png";
  }
}

// /endpoint?url=URL and /endpoint/NAME. What is wrong with one is kept as
// its problem, so that it is answered and counted as an endpoint badge.
Route endpointRoute(std::string_view path, std::string_view query) {
  Route route;
  route.kind = RouteKind::endpoint;
  std::string_view rest = path.substr(kEndpoint.size());
  const bool named = rest.starts_with('/');
  if (named) rest.remove_prefix(1);
  takeFormatSuffix(rest, route);
  if (!named && !rest.empty()) return Route{};
  if (named) {
    // Refused before anything is decoded: an escaped slash or dot stays
    // refused, and no name reaches the folder that is not plain.
    if (!isDocumentName(rest)) {
      route.problem = "endpoint: invalid document name";
      return route;
    }
    route.documentName = std::string(rest);
  }
  // A name's route takes no URL, even one it fails on.
  const bool walked = walkQuery(query, route.problem, [&route, named](std::string_view key, std::string_view raw) {
    if (key != "url" || named) return true;
    std::string problem;
    auto url = decodeText(raw, false, problem);
    if (!url) {
      route.problem = "endpoint: " + problem + " in url";
      return false;
    }
    route.documentUrl = std::move(*url);
    return true;
  });
  if (!walked) {
    if (!route.problem.starts_with("endpoint: ")) route.problem = "endpoint: " + route.problem;
    return route;
  }
  if (!named && !route.documentUrl) {
    route.problem = "endpoint: no url given";
    return route;
  }
  if (!applyQuery(query, route)) route.problem = "endpoint: " + route.problem;
  return route;
}

// A few words on why a value was refused, short enough for a badge.
std::string whyRefused(const Field& field) {
  switch (field.kind) {
    case Kind::colour: return "not a colour";
    case Kind::style: return "not a style";
    case Kind::layout: return "not a layout";
    case Kind::number:
      return "not a whole number from " + std::to_string(field.least) + " to " + std::to_string(field.most);
    case Kind::path: return "empty";
    case Kind::flag: return "neither true nor false";
    case Kind::link: return "not an http, https or relative link, or more than two";
    case Kind::logo: return "no such named icon";
    case Kind::logoColour: return "neither a colour nor brand";
    case Kind::idSuffix: return "not letters, digits, '-', '_' and '.'";
    case Kind::format: return "neither svg nor png";
    case Kind::text: break;
  }
  return "cannot be used";
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (text.size() - i < 3) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

bool isDocumentName(std::string_view name) noexcept {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool isValidUtf8(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const metrics::Utf8Step step = metrics::decodeUtf8(text, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

std::string urlMessage(const UsageError& error, std::string_view target) {
  switch (error.problem()) {
    case UsageError::Problem::badValue: {
      // The parameter as the URL spelled it; the field's name for the path.
      std::string key(error.field()->name);
      const std::size_t question = target.find('?');
      std::string problem;
      if (question != std::string_view::npos) {
        walkQuery(target.substr(question + 1), problem, [&](std::string_view spelling, std::string_view) {
          if (fieldForUrlKey(spelling) == error.field()) key = spelling;
          return true;
        });
      }
      return "invalid " + key + " '" + error.given() + "': " + whyRefused(*error.field());
    }
    case UsageError::Problem::nothingToDraw: return "label and message are both empty";
    case UsageError::Problem::other: break;
  }
  return error.what();
}

std::string documentMessage(const UsageError& error) {
  if (error.problem() != UsageError::Problem::badValue) return urlMessage(error, {});
  const Field& field = *error.field();
  const std::string_view key = field.documentKey.empty() ? field.name : field.documentKey;
  return "invalid " + std::string(key) + " '" + error.given() + "': " + whyRefused(field);
}

Route routeTarget(std::string_view target) {
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query = question == std::string_view::npos ? std::string_view()
                                                                    : target.substr(question + 1);
  if (path == "/healthz") return Route{.kind = RouteKind::healthz};
  if (path == "/metrics") return Route{.kind = RouteKind::metrics};
  if (path.substr(0, kBadgePrefix.size()) == kBadgePrefix) return badgeRoute(path, query);
  if (path.starts_with(kEndpoint)) return endpointRoute(path, query);
  return Route{};
}

}  // namespace emblem::serve
