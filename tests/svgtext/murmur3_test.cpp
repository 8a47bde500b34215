// Known answers for the attribute-name hash. Lengths 0 to 7 reach every tail
// case with and without a whole block before it; the verification value
// covers every length up to 255 and every seed byte in one number.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "murmur3.hpp"

namespace svgtext::internal {
namespace {

using namespace std::string_view_literals;

TEST(Murmur3, KnownAnswers) {
  struct Case {
    int line;
    std::string_view key;
    std::uint32_t seed;
    std::uint32_t hash;
  };
  const Case kCases[] = {
      {__LINE__, ""sv, 0, 0},
      {__LINE__, ""sv, 1, 0x514e28b7u},
      {__LINE__, ""sv, 0xffffffffu, 0x81f16f39u},
      {__LINE__, "\0"sv, 0, 0x514e28b7u},
      {__LINE__, "\x21"sv, 0, 0x72661cf4u},
      {__LINE__, "a"sv, 0x9747b28cu, 0x7fa09ea6u},
      {__LINE__, "\0\0"sv, 0, 0x30f4c306u},
      {__LINE__, "\x21\x43"sv, 0, 0xa0f7b07au},
      {__LINE__, "ab"sv, 0x9747b28cu, 0x74875592u},
      {__LINE__, "\0\0\0"sv, 0, 0x85f0b427u},
      {__LINE__, "\x21\x43\x65"sv, 0, 0x7e4a8634u},
      {__LINE__, "abc"sv, 0, 0xb3dd93fau},
      {__LINE__, "\0\0\0\0"sv, 0, 0x2362f9deu},
      {__LINE__, "\x21\x43\x65\x87"sv, 0, 0xf55b516bu},
      {__LINE__, "\x21\x43\x65\x87"sv, 0x5082edeeu, 0x2362f9deu},
      {__LINE__, "\xff\xff\xff\xff"sv, 0, 0x76293b50u},  // high bytes must not sign-extend
      {__LINE__, "abcd"sv, 0x9747b28cu, 0xf0478627u},
      {__LINE__, "hello"sv, 0, 0x248bfa47u},
      {__LINE__, "style"sv, 0, 0x554ee944u},
      {__LINE__, "height"sv, 0, 0x1f7bd4f7u},  // home slot 55
      {__LINE__, "filter"sv, 0, 0x3110088au},  // home slot 10
      {__LINE__, "abcdefg"sv, 0, 0x883c9b06u},
      {__LINE__, "Hello, world!"sv, 0x9747b28cu, 0x24884cbau},
      {__LINE__, "The quick brown fox jumps over the lazy dog"sv, 0, 0x2e4ff723u},
      {__LINE__, "The quick brown fox jumps over the lazy dog"sv, 0x9747b28cu, 0x2fa826cdu},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(murmur3x86_32(c.key, c.seed), c.hash);
  }
}

TEST(Murmur3, VerificationValue) {
  std::array<char, 256> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(i);

  std::array<char, 1024> results{};
  for (std::size_t n = 0; n < 256; ++n) {
    const std::uint32_t h = murmur3x86_32(std::string_view(key.data(), n),
                                          static_cast<std::uint32_t>(256 - n));
    for (std::size_t b = 0; b < 4; ++b) results[4 * n + b] = static_cast<char>((h >> (8 * b)) & 0xffu);
  }
  EXPECT_EQ(murmur3x86_32(std::string_view(results.data(), results.size()), 0), 0xb0f57ee3u);
}

// The input is read byte by byte, so a key that starts at an odd address
// hashes the same as an aligned copy.
TEST(Murmur3, UnalignedInputHashesLikeAligned) {
  alignas(8) const char buffer[] = "xattribute-name";
  const std::string_view unaligned(buffer + 1, sizeof buffer - 2);
  const std::string aligned(unaligned);
  EXPECT_EQ(murmur3x86_32(unaligned, 0), murmur3x86_32(aligned, 0));
}

}  // namespace
}  // namespace svgtext::internal
