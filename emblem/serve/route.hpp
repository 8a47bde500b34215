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
//
// Endpoint badges, drawn from a JSON document with the query's fields over
// the document's:
//   /endpoint?url=URL          the document at URL (percent-decoded; a "+"
//                              stays a plus, since a URL holds no spaces)
//   /endpoint/NAME             NAME.json in the operator's folder
// each with ".svg" or ".png" after "endpoint" or NAME as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request.hpp"

namespace emblem::serve {

enum class RouteKind { badge, endpoint, healthz, metrics, notFound, badRequest };

struct Route {
  RouteKind kind = RouteKind::notFound;
  BadgeRequest request{};             // for badge and endpoint
  std::optional<std::string> icon{};  // for badge and endpoint: the icon name asked for
  // For badRequest, and for an endpoint route that cannot be asked for:
  // what is wrong, for people.
  std::string problem{};
  std::optional<std::string> documentUrl{};   // /endpoint?url=
  std::optional<std::string> documentName{};  // /endpoint/NAME, a plain name
  // The query's fields, each once, in the order given: what an endpoint
  // badge takes from the URL instead of the document.
  std::vector<const Field*> given{};
};

// Never throws on any input; never touches a file.
Route routeTarget(std::string_view target);

// A usage problem with the request of the route `target` gave, in the
// URL's words: the parameter as the URL spelled it (or the field's name for
// a part of the path), the value, and in a few words why ("invalid
// labelColor 'x': not a colour").
std::string urlMessage(const UsageError& error, std::string_view target);

// The same for a value an endpoint document gave, in the document's words:
// "invalid labelColor 'x': not a colour".
std::string documentMessage(const UsageError& error);

// Percent-decodes `text` ("+" is a space when `plusIsSpace`, as in queries);
// nothing when an escape is not "%" and two hex digits.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Whether `name` may name a document of the operator's folder: 1-128 of
// [A-Za-z0-9._-], not starting with a dot (so neither "." nor ".." nor a
// hidden file).
bool isDocumentName(std::string_view name) noexcept;

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF (the one strict decoder, metrics::decodeUtf8).
bool isValidUtf8(std::string_view text) noexcept;

}  // namespace emblem::serve
