// The closest known name to a misspelt one, for "did you mean" hints.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace emblem {

// The name in `known` nearest to `given` by edit distance (insertions,
// deletions, substitutions and swaps of neighbours each count one), or
// nothing when even the nearest needs more than a third of its letters
// changed: "lable" gives "label", "zzz" gives nothing.
std::optional<std::string> closestName(std::string_view given, std::span<const std::string> known);

}  // namespace emblem
