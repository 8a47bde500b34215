// A badge asked for by an endpoint JSON document (`emblem --from-json
// FILE`, a batch line's from_json): the document's fields in the request
// table's terms, under whatever the command line or the line says itself.
#pragma once

#include <optional>
#include <vector>

#include "endpoint_document.hpp"
#include "request.hpp"

namespace emblem {

struct Field;

// The request an endpoint document asks for: message is the value,
// namedLogo or logoSvg (an SVG, as a data: URI, first) the logo, and
// the colour lightgrey when the document gives none (critical red when
// isError is true).
BadgeRequest requestOf(const EndpointDocument& document);

// The first value of the document `reading` read that its field cannot
// take, as `request` (requestOf the document) holds it, where the document
// gives it; fields in `skipped` (given over the document) are not looked
// at. Nothing when every value can be used.
std::optional<DocumentProblem> unusableValue(const DocumentReading& reading, const BadgeRequest& request,
                                             const std::vector<const Field*>& skipped);

// The request `given` asks for once the document its from_json names is
// read: the document's fields, with each field of `givenFields` taken from
// `given` over them. `given` itself when it names no document.
// Raises UsageError for a document that breaks the schema or holds a value
// its field cannot take, naming the file, the line and column, the field
// and what was expected; failure::IOError when the file cannot be read.
BadgeRequest withDocument(const BadgeRequest& given, const std::vector<const Field*>& givenFields);

}  // namespace emblem
