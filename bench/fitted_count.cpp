// Renders build/passing N times in one process, for callgrind: the
// instructions of one rendering are the difference between two runs
// (N and 2N) over N, with start-up and the first touch left out.
//   emblemwright_fitted_count STYLE|r2 N
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emblemwright/render.hpp"
#include "fitted_badges.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: emblemwright_fitted_count STYLE|r2 N\n", stderr);
    return 2;
  }
  const std::string_view style = argv[1];
  const bool revision2 = style == "r2";
  const emblemwright::Badge badge = revision2 ? fittedbench::buildPassingRevision2()
                                              : fittedbench::buildPassing(style);
  const auto revision = revision2 ? emblemwright::Revision::v2 : emblemwright::Revision::fitted;
  std::size_t bytes = 0;
  for (long n = std::atol(argv[2]); n > 0; --n) bytes += emblemwright::toSvg(badge, revision).size();
  std::printf("%zu\n", bytes);
  return 0;
}
