// What a named logo adds to a run, as its own process, for
// bench/logo_bench.sh:
//   icon_probe NAME   find the installed set, look NAME up and draw it in
//                     white, as `--logo NAME` does; the SVG on stdout
//   icon_probe --all  load every icon as the service does at start-up;
//                     prints the count, the milliseconds and the peak RSS
//   icon_probe --time NAME  the lookup of NAME once, timed inside the
//                     process: what it adds to a run that has started
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "icon_set.hpp"
#include "image.hpp"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--time") {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<emblem::IconSet> set = emblem::IconSet::installed();
    const std::optional<emblem::NamedIcon> icon = set ? set->find(argv[2]) : std::nullopt;
    if (!icon) return 1;
    const std::string svg = emblemwright::internal::recolouredSvg(icon->image, "#fff");
    const auto took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start);
    std::printf("lookup_us %.1f bytes %zu\n", took.count(), svg.size());
    return 0;
  }
  if (argc != 2) return 2;
  const auto start = std::chrono::steady_clock::now();
  const std::optional<emblem::IconSet> set = emblem::IconSet::installed();
  if (!set) {
    std::fprintf(stderr, "%s\n", emblem::kIconSetMissing.data());
    return 1;
  }
  if (std::string(argv[1]) == "--all") {
    const emblem::IconTable table(*set);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("icons %zu load_ms %.1f peak_rss_kib %ld\n", table.size(), took.count(), usage.ru_maxrss);
    return 0;
  }
  const std::optional<emblem::NamedIcon> icon = set->find(argv[1]);
  if (!icon) return 1;
  const std::string svg = emblemwright::internal::recolouredSvg(icon->image, "#fff");
  std::fwrite(svg.data(), 1, svg.size(), stdout);
  return 0;
}
