// What a request target asks for: the route, and for a badge the request
// in the shared front end's terms. A pure function of the target's bytes,
// fuzzed with the head reader.
//
// Two URL forms name a badge, each with an optional ".svg":
//   /badge/LABEL/VALUE  and  /badge/LABEL/VALUE/COLOR
//   /badge/LABEL-VALUE-COLOR  where "--" is a dash, "__" an underscore and
//                             "_" a space (only in this form)
// Each part is percent-decoded after it is split off, so "%2F" and "%2D" are
// a literal slash and dash. Query parameters: style, label_color (or
// labelColor), layout, font_size, and icon (a name the caller looks up).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "request.hpp"

namespace emblem::serve {

enum class RouteKind { badge, healthz, metrics, notFound, badRequest };

struct Route {
  RouteKind kind = RouteKind::notFound;
  BadgeRequest request{};             // for badge
  std::optional<std::string> icon{};  // for badge: the icon name asked for
  std::string problem{};              // for badRequest: what is wrong, for people
};

// Never throws on any input; never touches a file.
Route routeTarget(std::string_view target);

// Percent-decodes `text` ("+" is a space when `plusIsSpace`, as in queries);
// nothing when an escape is not "%" and two hex digits.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF (the one strict decoder, metrics::decodeUtf8).
bool isValidUtf8(std::string_view text) noexcept;

}  // namespace emblem::serve
