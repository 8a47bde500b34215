// Prints textAdvance of each line of standard input, one number a line,
// for check_against_freetype.py.
#include <iostream>
#include <string>

#include "emblemwright/metrics/measure.hpp"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) std::cout << metrics::textAdvance(line) << '\n';
  return 0;
}
