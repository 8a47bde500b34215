// The fitted document made the slow way, for tests and the fuzz target: a
// tree of elements built from the badge read the fitted way and its
// geometry, then serialised by a plain recursive writer. The one-pass
// writer (fitted_document.cpp) must give the same bytes.
#pragma once

#include <string>

#include "emblemwright/badge.hpp"

namespace emblemwright::internal {

// What fittedDocument returns, made through the tree. Raises what it raises.
std::string fittedDocumentThroughTree(const BadgeRecord& badge);

}  // namespace emblemwright::internal
