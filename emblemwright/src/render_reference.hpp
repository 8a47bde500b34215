// The renderer's reference path, for tests: the element tree built from the
// badge itself and serialised, which toSvg's filled-in shape must equal
// byte for byte.
#pragma once

#include <string>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"

namespace emblemwright::internal {

// What toSvg returns, made the slow way: every element built with the
// badge's own values, then toText. Raises what toSvg raises.
std::string toSvgThroughTree(const Badge& badge, Revision revision);

}  // namespace emblemwright::internal
