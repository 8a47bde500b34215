// The fitted layout's document: written in one pass, straight into the
// caller's string, from the badge read the fitted way and its geometry.
// fitted_reference.hpp builds the same bytes the slow way, for tests.
#pragma once

#include <cstddef>
#include <string>

#include "emblemwright/badge.hpp"

namespace emblemwright::internal {

// Replaces the contents of `out` with the fitted document of `badge`,
// keeping its capacity. Texts that XML cannot carry are written as U+FFFD.
// Raises what FittedBadge and fittedGeometry raise, before `out` changes.
void writeFittedDocument(const BadgeRecord& badge, std::string& out);

// The same document as a new string.
std::string fittedDocument(const BadgeRecord& badge);

class FittedBadge;
// The most bytes the document of `badge` can take: what the writer makes
// room for before it writes.
std::size_t fittedDocumentRoom(const FittedBadge& badge) noexcept;

}  // namespace emblemwright::internal
