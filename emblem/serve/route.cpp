// Targets to routes. Everything from the URL ends up as text in a
// BadgeRequest and is checked by the shared front end, except the icon,
// which stays a name: only the caller's map from names to the operator's
// files can turn it into a path.
#include "route.hpp"

#include <array>
#include <vector>

#include "emblemwright/metrics/utf8.hpp"

namespace emblem::serve {
namespace {

constexpr std::string_view kBadgePrefix = "/badge/";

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

// Text from the URL becomes badge text: it must decode, be UTF-8, and hold
// no control characters, which an XML document cannot carry.
std::optional<std::string> decodeText(std::string_view raw, bool plusIsSpace, std::string& problem) {
  std::optional<std::string> text = percentDecode(raw, plusIsSpace);
  if (!text) {
    problem = "invalid percent-encoding";
    return std::nullopt;
  }
  if (!isValidUtf8(*text)) {
    problem = "invalid UTF-8";
    return std::nullopt;
  }
  for (const char ch : *text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      problem = "control character in the text";
      return std::nullopt;
    }
  }
  return text;
}

// Splits LABEL-VALUE-COLOR at single dashes, undoing "--", "__" and "_".
std::vector<std::string> splitDashed(std::string_view raw) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    const bool doubled = i + 1 < raw.size() && raw[i + 1] == c;
    if (c == '-') {
      if (doubled) {
        parts.back() += '-';
        ++i;
      } else {
        parts.emplace_back();
      }
    } else if (c == '_') {
      parts.back() += doubled ? '_' : ' ';
      if (doubled) ++i;
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::vector<std::string_view> splitSlashes(std::string_view raw) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t slash = raw.find('/');
    parts.push_back(raw.substr(0, slash));
    if (slash == std::string_view::npos) return parts;
    raw.remove_prefix(slash + 1);
  }
}

// Applies one query parameter; the front end checks its value later.
void applyParameter(std::string_view key, std::string value, Route& route) {
  BadgeRequest& q = route.request;
  if (key == "style") {
    q.style = std::move(value);
  } else if (key == "label_color" || key == "labelColor") {
    q.label_color = std::move(value);
  } else if (key == "layout") {
    q.layout = std::move(value);
  } else if (key == "font_size") {
    q.font_size = std::move(value);
  } else if (key == "icon") {
    route.icon = std::move(value);
  }
  // Other parameters (cache busters, say) are ignored.
}

bool applyQuery(std::string_view query, Route& route) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    std::string problem;
    const auto key = decodeText(pair.substr(0, eq), true, problem);
    if (!key) {
      route.problem = problem + " in the query";
      return false;
    }
    auto value = decodeText(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true,
                            problem);
    if (!value) {
      route.problem = problem + " in " + *key;
      return false;
    }
    applyParameter(*key, std::move(*value), route);
  }
  return true;
}

Route badgeRoute(std::string_view path, std::string_view query) {
  std::string_view rest = path.substr(kBadgePrefix.size());
  if (rest.size() > 4 && rest.substr(rest.size() - 4) == ".svg") rest.remove_suffix(4);
  Route route;
  route.kind = RouteKind::badge;
  std::array<std::string, 3> parts;  // label, value, colour
  std::size_t count = 0;
  const std::vector<std::string_view> segments = splitSlashes(rest);
  if (segments.size() == 1) {
    std::vector<std::string> dashed = splitDashed(segments[0]);
    if (dashed.size() != 3) return Route{};
    for (std::size_t i = 0; i < 3; ++i) parts[i] = std::move(dashed[i]);
    count = 3;
  } else if (segments.size() == 2 || segments.size() == 3) {
    for (std::size_t i = 0; i < segments.size(); ++i) parts[i] = std::string(segments[i]);
    count = segments.size();
  } else {
    return Route{};
  }
  std::array<std::string, 3> decoded;
  for (std::size_t i = 0; i < count; ++i) {
    std::string problem;
    auto text = decodeText(parts[i], false, problem);
    if (!text) return badRequest(problem + " in the path");
    decoded[i] = std::move(*text);
  }
  route.request.label = std::move(decoded[0]);
  route.request.value = std::move(decoded[1]);
  if (count == 3) route.request.color = std::move(decoded[2]);
  if (!applyQuery(query, route)) return badRequest(std::move(route.problem));
  return route;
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

bool isValidUtf8(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const metrics::Utf8Step step = metrics::decodeUtf8(text, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

Route routeTarget(std::string_view target) {
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query = question == std::string_view::npos ? std::string_view()
                                                                    : target.substr(question + 1);
  if (path == "/healthz") return Route{RouteKind::healthz, {}, {}, {}};
  if (path == "/metrics") return Route{RouteKind::metrics, {}, {}, {}};
  if (path.substr(0, kBadgePrefix.size()) == kBadgePrefix) return badgeRoute(path, query);
  return Route{};
}

}  // namespace emblem::serve
