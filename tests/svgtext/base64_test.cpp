// Base64 text: the RFC 4648 vectors, every padding case, agreement with a
// plain bit-at-a-time encoder over all lengths and byte values, the vector
// core against the scalar one, and where line separators go (and that an
// empty one gives a single run).
#include "emblemwright/svgtext/base64.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "base64_core.hpp"
#include "base64_scalar.hpp"
#include "support/expect_failure.hpp"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// How the renderer calls the encoder.
std::string encodeNoBreaks(std::string_view bytes) { return svgtext::encode(bytes, 75, ""); }

// Base64 the slow way: the input as one stream of bits, six at a time,
// zero bits after the end, '=' up to a multiple of four. No tables, no groups.
std::string referenceEncode(std::string_view bytes) {
  const std::size_t bits = bytes.size() * 8;
  auto bitAt = [&](std::size_t i) -> unsigned {
    if (i >= bits) return 0;
    return (static_cast<unsigned char>(bytes[i / 8]) >> (7 - i % 8)) & 1u;
  };
  std::string out;
  for (std::size_t i = 0; i < bits; i += 6) {
    unsigned sextet = 0;
    for (std::size_t b = 0; b < 6; ++b) sextet = sextet << 1 | bitAt(i + b);
    out += kAlphabet[sextet];
  }
  while (out.size() % 4 != 0) out += '=';
  return out;
}

// The unbroken text cut into lines of `lineLength`, joined by `separator`.
std::string referenceLines(std::string_view run, std::size_t lineLength, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < run.size(); i += lineLength) {
    if (i != 0) out += separator;
    out += run.substr(i, lineLength);
  }
  return out;
}

// Bytes that differ from position to position and cover every value.
std::string patternBytes(std::size_t size, unsigned seed = 0) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  }
  return bytes;
}

TEST(Base64, Rfc4648Vectors) {
  struct Case {
    int line;
    std::string_view in, out;
  };
  const Case kCases[] = {
      {__LINE__, "", ""},
      {__LINE__, "f", "Zg=="},
      {__LINE__, "fo", "Zm8="},
      {__LINE__, "foo", "Zm9v"},
      {__LINE__, "foob", "Zm9vYg=="},
      {__LINE__, "fooba", "Zm9vYmE="},
      {__LINE__, "foobar", "Zm9vYmFy"},
      {__LINE__, "abc", "YWJj"},
      {__LINE__, "a", "YQ=="},
      // The ends of the alphabet, '+' and '/', and the padding bits.
      {__LINE__, "\xfb\xff", "+/8="},
      {__LINE__, "\xff\xff\xff", "////"},
      {__LINE__, std::string_view("\0", 1), "AA=="},
      {__LINE__, std::string_view("\0\0", 2), "AAA="},
      {__LINE__, std::string_view("\0\0\0", 3), "AAAA"},
      {__LINE__, "\x01", "AQ=="},
      {__LINE__, "\x80", "gA=="},
      {__LINE__, "\x01\x02", "AQI="},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(encodeNoBreaks(c.in), c.out);
  }
}

TEST(Base64, MatchesBitwiseEncoderForEveryLengthAndByte) {
  // Every length 0..300 (so every padding case at many offsets), with
  // content that puts every byte value at every group position.
  for (std::size_t size = 0; size <= 300; ++size) {
    for (unsigned seed = 0; seed < 3; ++seed) {
      SCOPED_TRACE(testing::Message() << "size " << size << " seed " << seed);
      const std::string bytes = patternBytes(size, seed);
      const std::string expected = referenceEncode(bytes);
      ASSERT_EQ(expected.size(), (size + 2) / 3 * 4);
      ASSERT_EQ(encodeNoBreaks(bytes), expected);
    }
  }
  // Each byte value alone, and each pair of values in both 2-byte and
  // 3-byte groups, so every pair-table entry is read.
  for (unsigned a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(encodeNoBreaks(one), referenceEncode(one)) << "byte " << a;
    for (unsigned b = 0; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      const std::string three{static_cast<char>(a), static_cast<char>(b), static_cast<char>(a ^ b)};
      ASSERT_EQ(encodeNoBreaks(two), referenceEncode(two)) << "bytes " << a << ' ' << b;
      ASSERT_EQ(encodeNoBreaks(three), referenceEncode(three)) << "bytes " << a << ' ' << b;
    }
  }
}

TEST(Base64, EmptySeparatorGivesOneRunAtAnyLength) {
  struct Case {
    int line;
    std::size_t bytes, chars;
  };
  const Case kCases[] = {
      {__LINE__, 54, 72}, {__LINE__, 55, 76},     {__LINE__, 56, 76},
      {__LINE__, 57, 76}, {__LINE__, 3000, 4000}, {__LINE__, 3001, 4004},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string bytes = patternBytes(c.bytes);
    const std::string text = encodeNoBreaks(bytes);
    EXPECT_EQ(text.size(), c.chars);
    EXPECT_EQ(text.find_first_not_of(std::string(kAlphabet) + '='), std::string::npos);
    EXPECT_EQ(text, referenceEncode(bytes));
  }
}

TEST(Base64, SeparatorPlacement) {
  struct Case {
    int line;
    std::string_view in;
    std::size_t lineLength;
    std::string_view separator, out;
  };
  const Case kCases[] = {
      {__LINE__, "", 4, "\n", ""},
      {__LINE__, "f", 4, "\n", "Zg=="},  // one full line, nothing follows
      {__LINE__, "foo", 4, "\n", "Zm9v"},
      {__LINE__, "foob", 4, "\n", "Zm9v\nYg=="},
      {__LINE__, "foobar", 4, "\n", "Zm9v\nYmFy"},  // an exact multiple: no trailing break
      {__LINE__, "foobar", 3, "\n", "Zm9\nvYm\nFy"},
      {__LINE__, "foobar", 5, "\n", "Zm9vY\nmFy"},
      {__LINE__, "foobar", 8, "\n", "Zm9vYmFy"},
      {__LINE__, "foobar", 7, "\n", "Zm9vYmF\ny"},
      {__LINE__, "foobar", 9, "\n", "Zm9vYmFy"},
      {__LINE__, "foob", 1, "\r\n", "Z\r\nm\r\n9\r\nv\r\nY\r\ng\r\n=\r\n="},
      {__LINE__, "foobar", 4, "<->", "Zm9v<->YmFy"},
      {__LINE__, "foobar", 4, "", "Zm9vYmFy"},
      {__LINE__, "foobar", 1, "", "Zm9vYmFy"},
      {__LINE__, "foobar", 0, "", "Zm9vYmFy"},  // no separator: the line length is never used
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(svgtext::encode(c.in, c.lineLength, c.separator), c.out);
  }
}

TEST(Base64, LineLengthZeroWithASeparatorRaisesValueError) {
  for (const std::string_view in : {"", "f", "foobar"}) {
    SCOPED_TRACE(in);
    testsupport::expectFailure([in] { (void)svgtext::encode(in, 0, "\n"); }, "ValueError",
                               "line length 0 with a line separator", "encode");
  }
}

// The streamed icon is encoded in pieces of whole 3-byte groups; put back
// to back they must be the text of the whole.
TEST(Base64, PiecesOfWholeGroupsJoinToTheWholeText) {
  const std::string bytes = patternBytes(1000);
  for (const std::size_t piece : {std::size_t{3}, std::size_t{48}, std::size_t{99}, std::size_t{999}}) {
    SCOPED_TRACE(piece);
    std::string joined(svgtext::encodedSize(bytes.size()), '\0');
    char* out = joined.data();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const std::string_view part = std::string_view(bytes).substr(at, piece);
      char* const end = svgtext::writeEncoded(out, part);
      EXPECT_EQ(end, out + svgtext::encodedSize(part.size()));
      out = end;
    }
    EXPECT_EQ(out, joined.data() + joined.size());
    EXPECT_EQ(joined, svgtext::encode(bytes, 75, ""));
  }
}

TEST(Base64, SeparatorsAtEveryOffsetAroundTheLineLength) {
  // Lengths walked across one, two and three lines of 75 and of 4, with
  // separators of several sizes, against the cut-up unbroken text.
  for (const std::size_t lineLength : {std::size_t{1}, std::size_t{4}, std::size_t{75}}) {
    for (const std::string_view separator : {"\n", "\r\n", "--sep--"}) {
      for (std::size_t size = 0; size <= 3 * lineLength + 8; ++size) {
        SCOPED_TRACE(testing::Message() << "line " << lineLength << " size " << size);
        const std::string bytes = patternBytes(size);
        const std::string run = referenceEncode(bytes);
        ASSERT_EQ(svgtext::encode(bytes, lineLength, separator), referenceLines(run, lineLength, separator));
      }
    }
  }
}

TEST(Base64, ScalarCoreWritesExactlyItsLength) {
  // The core must stop at encodedSize, never touching the byte after it,
  // since a vector path hands it the tail of a larger buffer.
  for (std::size_t size = 0; size <= 10; ++size) {
    SCOPED_TRACE(size);
    const std::string bytes = patternBytes(size);
    const std::size_t length = svgtext::encodedSize(size);
    std::string buffer(length + 1, '#');
    const char* end = svgtext::internal::encodeScalar(bytes, buffer.data());
    EXPECT_EQ(end, buffer.data() + length);
    EXPECT_EQ(buffer.back(), '#');
    EXPECT_EQ(buffer.substr(0, length), referenceEncode(bytes));
  }
}

std::string randomBytes(std::mt19937_64& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Both cores into buffers with a guard byte after the text, so that a core
// writing past encodedSize shows too.
void expectCoresAgree(const std::string& bytes, char* (*core)(std::string_view, char*) noexcept) {
  const std::size_t length = svgtext::encodedSize(bytes.size());
  std::string expected(length + 1, '#');
  std::string actual(length + 1, '#');
  ASSERT_EQ(svgtext::internal::encodeScalar(bytes, expected.data()), expected.data() + length);
  ASSERT_EQ(core(bytes, actual.data()), actual.data() + length);
  ASSERT_EQ(actual, expected);
}

// The lengths cross every block and tail boundary of the vector loop (24
// bytes consumed per 32 read, two blocks per step); the large ones run the
// main loop for long and end at each tail length.
const std::size_t kLargeSizes[] = {1 << 16, (1 << 20) + 1, (1 << 20) + 2, 3 * 1000 * 1000 + 31};

TEST(Base64, DispatchedCoreMatchesScalarCore) {
  std::mt19937_64 random(7);
  for (std::size_t size = 0; size <= 1000; ++size) {
    SCOPED_TRACE(size);
    expectCoresAgree(randomBytes(random, size), svgtext::internal::encodeRun);
  }
  for (const std::size_t size : kLargeSizes) {
    SCOPED_TRACE(size);
    expectCoresAgree(randomBytes(random, size), svgtext::internal::encodeRun);
  }
}

#ifdef SVGTEXT_BASE64_AVX2
// The library asks cpuid itself, to keep the compiler's start-up probe out
// of every program; the compiler's answer is the reference.
TEST(Base64, OwnAvx2CheckAgreesWithTheCompilers) {
  EXPECT_EQ(svgtext::internal::cpuHasAvx2(), __builtin_cpu_supports("avx2") != 0);
}

TEST(Base64, Avx2CoreMatchesScalarCore) {
  if (!svgtext::internal::cpuHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  std::mt19937_64 random(11);
  for (std::size_t size = 0; size <= 1000; ++size) {
    SCOPED_TRACE(size);
    expectCoresAgree(randomBytes(random, size), svgtext::internal::encodeAvx2);
  }
  for (const std::size_t size : kLargeSizes) {
    SCOPED_TRACE(size);
    expectCoresAgree(randomBytes(random, size), svgtext::internal::encodeAvx2);
  }
  // Every byte value at every position of a block, alone and at one place
  // of each group among random neighbours.
  for (unsigned value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    expectCoresAgree(std::string(96, static_cast<char>(value)), svgtext::internal::encodeAvx2);
    std::string mixed = randomBytes(random, 96);
    for (std::size_t i = value % 3; i < mixed.size(); i += 3) mixed[i] = static_cast<char>(value);
    expectCoresAgree(mixed, svgtext::internal::encodeAvx2);
  }
}
#endif

TEST(Base64, AppendingKeepsWhatWasThereAndMatchesEncode) {
  for (std::size_t size = 0; size <= 100; ++size) {
    SCOPED_TRACE(size);
    const std::string bytes = patternBytes(size);
    std::string out = "data:image/png;base64,";
    svgtext::addEncoded(out, bytes);
    EXPECT_EQ(out, "data:image/png;base64," + encodeNoBreaks(bytes));
  }
}

// Decoding undoes the reference encoder at every length, with and without
// the padding.
TEST(Base64Decode, UndoesEncodingForEveryLength) {
  for (std::size_t size = 0; size <= 200; ++size) {
    SCOPED_TRACE(size);
    const std::string bytes = patternBytes(size, static_cast<unsigned>(size));
    std::string text = referenceEncode(bytes);
    EXPECT_EQ(svgtext::decode(text), bytes);
    while (text.ends_with('=')) text.pop_back();
    EXPECT_EQ(svgtext::decode(text), bytes);
  }
}

TEST(Base64Decode, RefusesWhatIsNotBase64) {
  struct Case {
    int line;
    std::string_view text;
  };
  const Case kCases[] = {
      {__LINE__, "Z"},      {__LINE__, "Zm9vY"},
      {__LINE__, "Zg="},    {__LINE__, "Zg==="},
      {__LINE__, "Z==="},   {__LINE__, "Zm 9v"},
      {__LINE__, "Zm9v\n"}, {__LINE__, "Zg==Zg=="},
      {__LINE__, "Zm-_"},   {__LINE__, std::string_view("Zm9v\0", 5)},
      {__LINE__, "=Zg="},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(svgtext::decode(c.text).has_value());
  }
}

}  // namespace
