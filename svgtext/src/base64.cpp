// Base64 text of arbitrary bytes, optionally broken into lines.
//
// Icons can be megabytes, so the output is sized exactly up front and
// allocated once: the characters are written as one run at the front of the
// string, and only when a separator is wanted are the lines spread out in
// place, back to front, to make room for it. The run comes from encodeRun:
// the AVX2 loop where the processor has it, the scalar core elsewhere.
#include "emblemwright/svgtext/base64.hpp"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base64_core.hpp"
#include "emblemwright/failure/failure.hpp"
#include "base64_scalar.hpp"

namespace svgtext {
namespace internal {
namespace {

// Known answers for the core, checked when the library is compiled.
constexpr bool coreEncodes(std::string_view in, std::string_view expected) {
  std::array<char, 16> buffer{};
  const char* end = encodeScalar(in, buffer.data());
  return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())) == expected;
}
static_assert(coreEncodes("", ""));
static_assert(coreEncodes("f", "Zg=="));
static_assert(coreEncodes("fo", "Zm8="));
static_assert(coreEncodes("foo", "Zm9v"));
static_assert(coreEncodes("foobar", "Zm9vYmFy"));
static_assert(coreEncodes("\xff\xff\xfe", "///+"));

}  // namespace

char* encodeRun(std::string_view bytes, char* out) noexcept {
#ifdef SVGTEXT_BASE64_AVX2
  // Below one vector step the scalar core is all there is to run.
  if (bytes.size() >= 32 && cpuHasAvx2()) return encodeAvx2(bytes, out);
#endif
  return encodeScalar(bytes, out);
}

}  // namespace internal

namespace {

// Beyond this the character count would wrap; std::string could not hold it
// anyway.
void checkEncodable(std::string_view bytes) {
  if (bytes.size() / 3 >= std::string().max_size() / 4) {
    throw std::length_error("base64 text too long");
  }
}

}  // namespace

void addEncoded(std::string& out, std::string_view bytes) {
  checkEncodable(bytes);
  const std::size_t start = out.size();
  out.resize(start + encodedSize(bytes.size()));
  [[maybe_unused]] const char* const end = internal::encodeRun(bytes, out.data() + start);
  assert(end == out.data() + out.size());
}

char* writeEncoded(char* out, std::string_view bytes) noexcept { return internal::encodeRun(bytes, out); }

std::string encode(std::string_view bytes, std::size_t lineLength, std::string_view separator) {
  if (lineLength == 0 && !separator.empty()) {
    throw failure::ValueError("line length 0 with a line separator", FAILURE_SITE("encode"));
  }
  checkEncodable(bytes);
  const std::size_t chars = encodedSize(bytes.size());
  // A separator follows each full line that more output follows, so a text
  // of exactly k lines has k - 1 of them.
  const std::size_t breaks = separator.empty() || chars == 0 ? 0 : (chars - 1) / lineLength;
  std::size_t size = chars;
  if (breaks != 0) {
    if (breaks > (std::string().max_size() - chars) / separator.size()) {
      throw std::length_error("base64 text too long");
    }
    size += breaks * separator.size();
  }

  std::string out(size, '\0');
  char* const begin = out.data();
  [[maybe_unused]] const char* const runEnd = internal::encodeRun(bytes, begin);
  assert(runEnd == begin + chars);

  if (breaks != 0) {
    // Back to front, every line moves right by the separators before it, so
    // nothing is overwritten before it has been moved. The last line is the
    // short one (1 to lineLength characters).
    char* target = begin + size;
    const char* source = begin + chars;
    std::size_t lineChars = chars - breaks * lineLength;
    for (std::size_t line = breaks; line > 0; --line) {
      target -= lineChars;
      source -= lineChars;
      std::memmove(target, source, lineChars);
      target -= separator.size();
      std::memcpy(target, separator.data(), separator.size());
      lineChars = lineLength;
    }
    // The first line is already in place.
    assert(target - lineLength == begin && source - lineLength == begin);
  }
  return out;
}

namespace {

constexpr unsigned char kNotBase64 = 0xFF;

// Each character's six bits, kNotBase64 for the rest.
constexpr std::array<unsigned char, 256> kSixBits = [] {
  std::array<unsigned char, 256> table{};
  table.fill(kNotBase64);
  for (std::size_t i = 0; i < internal::kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(internal::kAlphabet[i])] = static_cast<unsigned char>(i);
  }
  return table;
}();

}  // namespace

std::optional<std::string> decode(std::string_view text) {
  if (text.size() % 4 == 0 && text.ends_with('=')) text.remove_suffix(text.ends_with("==") ? 2 : 1);
  if (text.size() % 4 == 1) return std::nullopt;
  // Sized once: a logo's text can be a megabyte.
  std::string out(text.size() / 4 * 3 + (text.size() % 4 == 0 ? 0 : text.size() % 4 - 1), '\0');
  std::size_t at = 0;
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const unsigned char six = kSixBits[static_cast<unsigned char>(c)];
    if (six == kNotBase64) return std::nullopt;
    bits = bits << 6 | six;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out[at++] = static_cast<char>((bits >> held) & 0xFF);
    }
  }
  assert(at == out.size());
  return out;
}

}  // namespace svgtext
