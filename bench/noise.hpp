// Incompressible bytes for the benchmarks: an xorshift stream, the same
// for every run so that rounds compare like with like.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

inline std::string noise(std::size_t size, std::uint64_t seed = 0x2545F4914F6CDD1Du) {
  std::string bytes(size, '\0');
  std::uint64_t x = seed;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x >> 56);
  }
  return bytes;
}

}  // namespace bench
