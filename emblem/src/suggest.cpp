// Optimal string alignment distance: Levenshtein plus swapped neighbours,
// the commonest typing slip ("lable").
#include "suggest.hpp"

#include <algorithm>
#include <vector>

namespace emblem {
namespace {

// Suggests a known name for a misspelt one: closestName measures each candidate with this
// row-by-row edit distance, keeps the first of the nearest, and drops it if too far off. After
// each row the buffers rotate, so the finished row is in previous, which also answers for an empty
// a.
std::size_t distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  // Three rows suffice: the swap looks two rows back.
  std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
  for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[m];
}

}  // namespace

std::optional<std::string> closestName(std::string_view given, std::span<const std::string> known) {
  const std::string* best = nullptr;
  std::size_t bestDistance = 0;
  for (const std::string& name : known) {
    const std::size_t d = distance(given, name);
    if (best == nullptr || d < bestDistance) {
      best = &name;
      bestDistance = d;
    }
  }
  // "lable" against "label" has distance 1, and 3 > 5 is false, so it is suggested. The floor of 3
  // still allows one change in names of one or two letters.
  if (best == nullptr || bestDistance * 3 > std::max<std::size_t>(best->size(), 3)) return std::nullopt;
  return *best;
}

}  // namespace emblem
