// For the checks against the font itself:
//   measure_probe            prints textAdvance of each line of standard input
//   measure_probe --advances prints advanceOf of each decimal code point read
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "emblemwright/metrics/measure.hpp"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--advances") {
    std::uint32_t cp;
    while (std::cin >> cp) std::cout << metrics::advanceOf(cp) << '\n';
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) std::cout << metrics::textAdvance(line) << '\n';
  return 0;
}
