// What a request target asks for: the route, and for a badge the request
// in the shared front end's terms. A pure function of the target's bytes,
// fuzzed with the head reader.
//
// The URLs README badges are written with:
//   /badge/LABEL-VALUE-COLOR   /badge/VALUE-COLOR (no label)
//   /badge/LABEL/VALUE         /badge/LABEL/VALUE/COLOR
// each with ".svg" at the end or nothing. In every part "--" is a dash,
// "__" an underscore and "_" a space; each part is percent-decoded after it
// is split off and unescaped, so "%2F", "%2D" and "%5F" are a literal
// slash, dash and underscore, and "%20" a space.
//
// Query parameters are the request table's URL fields, by their name, its
// camelCase spelling (label_color or labelColor) or the endpoint
// document's key (message for the value): label and color
// override the path's, an empty label leaves the label out. A field that
// names a file (icon) stays a name here: only the caller's map from names
// to the operator's files can turn it into a path. A "+" in a value is a
// space, except in a data: URI, whose base64 text people paste as it is.
// Unknown parameters (a cache buster, a tracking tag) are ignored.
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

// A usage problem with the request of the route `target` gave, in the
// URL's words: the parameter as the URL spelled it (or the field's name for
// a part of the path), the value, and in a few words why ("invalid
// labelColor 'x': not a colour").
std::string urlMessage(const UsageError& error, std::string_view target);

// Percent-decodes `text` ("+" is a space when `plusIsSpace`, as in queries);
// nothing when an escape is not "%" and two hex digits.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF (the one strict decoder, metrics::decodeUtf8).
bool isValidUtf8(std::string_view text) noexcept;

}  // namespace emblem::serve
