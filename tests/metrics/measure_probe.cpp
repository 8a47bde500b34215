// For the checks against the font itself:
//   measure_probe [--bold]            prints textAdvance of each line of standard input
//   measure_probe [--bold] --advances prints advanceOf of each decimal code point read
//   measure_probe --upper             prints upperCaseOf of each decimal code point read
//   measure_probe [--bold] --spaced SIZE PER_MILLE
//                                     prints, per line, textAdvance, drawnCharacters and
//                                     measureText at SIZE with PER_MILLE letter spacing
// --bold measures in the bold face instead of the regular one.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "emblemwright/metrics/measure.hpp"
#include "emblemwright/metrics/upper_case.hpp"

int main(int argc, char** argv) {
  metrics::Face face = metrics::Face::regular;
  bool advances = false, upper = false, spaced = false;
  std::int64_t size = 0, perMille = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--spaced" && i + 2 < argc) {
      spaced = true;
      size = std::strtoll(argv[++i], nullptr, 10);
      perMille = std::strtoll(argv[++i], nullptr, 10);
    }
    if (arg == "--bold") face = metrics::Face::bold;
    if (arg == "--advances") advances = true;
    if (arg == "--upper") upper = true;
  }
  if (upper) {
    std::uint32_t cp;
    while (std::cin >> cp) std::cout << static_cast<std::uint32_t>(metrics::upperCaseOf(cp)) << '\n';
    return 0;
  }
  if (advances) {
    std::uint32_t cp;
    while (std::cin >> cp) std::cout << metrics::advanceOf(cp, face) << '\n';
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << metrics::textAdvance(line, face);
    if (spaced) {
      std::cout << ' ' << metrics::drawnCharacters(line, face) << ' '
                << metrics::measureText(line, size, face, perMille);
    }
    std::cout << '\n';
  }
  return 0;
}
