// Rendering a resolved badge and storing it where it was asked for.
#pragma once

#include <string>

#include "emblemwright/store.hpp"
#include "request.hpp"

namespace emblem {

// Renders `badge` and writes it to standard output when `output` is "-",
// otherwise stores it in the file `output` through the library's store, so
// that a failure leaves an existing file as it was. Raises the library's
// failures with the concerned file (the icon or the output) named at the
// start of the message.
void emit(const ResolvedBadge& badge, const std::string& output);
// The same, storing a file through `store`, which a batch keeps for all its
// badges.
void emit(const ResolvedBadge& badge, const std::string& output, emblemwright::Store& store);

}  // namespace emblem
