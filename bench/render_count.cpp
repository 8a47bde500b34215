// Renders one of the benchmarks' badges a given number of times in one
// process, for instruction counts: callgrind's count for 2N renderings
// less its count for N is what N renderings take, with the start-up, the
// first touch of the code and the exit cancelled out. Instruction counts do
// not move with the machine's load, which timings on a shared machine do.
//
//   emblemwright_render_count BADGE FORM N
//
// BADGE: typical (revision 2), shadow (sample_shadow's, revision 3),
// cli_defaults (revision 2), text40 (revision 3), fitted (the typical
// badge in the fitted layout), palette_r2, palette_r3, palette_fitted (the
// metrics benchmarks' badge in revision 2, revision 3 and fitted). FORM: string (toSvg's return value, a new
// string each time) or into (toSvg into one string kept across calls).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "badges.hpp"
#include "emblemwright/render.hpp"

namespace {

struct Case {
  std::string_view name;
  emblemwright::Badge (*badge)();
  emblemwright::Revision revision;
};

constexpr Case kCases[] = {
    {"typical", benchbadges::typicalBadge, emblemwright::Revision::v2},
    {"shadow", benchbadges::shadowBadge, emblemwright::Revision::v3},
    {"cli_defaults", benchbadges::cliDefaultBadge, emblemwright::Revision::v2},
    {"text40", benchbadges::text40Badge, emblemwright::Revision::v3},
    {"fitted", benchbadges::typicalBadge, emblemwright::Revision::fitted},
    {"palette_r2", benchbadges::paletteBadge, emblemwright::Revision::v2},
    {"palette_r3", benchbadges::paletteBadge, emblemwright::Revision::v3},
    {"palette_fitted", benchbadges::paletteBadge, emblemwright::Revision::fitted},
};

int usage() {
  std::fputs("usage: emblemwright_render_count BADGE string|into N\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const Case* chosen = nullptr;
  for (const Case& c : kCases) {
    if (c.name == argv[1]) chosen = &c;
  }
  const std::string_view form = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  if (chosen == nullptr || (form != "string" && form != "into") || count < 0) return usage();

  const emblemwright::Badge badge = chosen->badge();
  const bool into = form == "into";
  std::size_t bytes = 0;
  std::string kept;
  for (long i = 0; i < count; ++i) {
    if (into) {
      emblemwright::toSvg(badge, chosen->revision, kept);
      bytes += kept.size();
    } else {
      bytes += emblemwright::toSvg(badge, chosen->revision).size();
    }
  }
  // The total keeps the loop from being optimised away.
  std::printf("%zu\n", bytes);
  return 0;
}
