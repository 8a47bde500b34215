// The one check every public operation on a Badge makes first: a null
// shared reference is a caller's mistake, reported as a ValueError rather
// than a crash.
#pragma once

#include <string_view>

#include "emblemwright/badge.hpp"

namespace emblemwright::internal {

// Raises ValueError "badge is null" with `procname`.
[[noreturn]] void raiseNullBadge(std::string_view procname);

// The record `badge` refers to.
inline BadgeRecord& recordOf(const Badge& badge, std::string_view procname) {
  if (!badge) raiseNullBadge(procname);
  return *badge;
}

}  // namespace emblemwright::internal
