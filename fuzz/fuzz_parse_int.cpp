// Fuzz target: parseInt and rawParseInt against a plain reference written
// here: keep an optional sign and the digits of the longest run of digits
// and underscores that starts with a digit, convert with std::from_chars,
// then ask whether that run was the whole text. Same value, or the same
// failure with the same message and raise site.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "emblemwright/failure/failure.hpp"
#include "fuzz_input.hpp"
#include "convert_internal.hpp"
#include "emblemwright/svgtext/convert.hpp"

namespace {

enum class Outcome { value, invalid, outOfRange };

struct Expected {
  Outcome outcome = Outcome::invalid;
  std::int64_t value = 0;
  std::size_t used = 0;  // bytes of the number, from the start position
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What the prefix parse at `start` should give.
Expected reference(std::string_view text, std::size_t start) {
  std::size_t i = start;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  if (i >= text.size() || !isDigit(text[i])) return {};
  while (i < text.size() && (isDigit(text[i]) || text[i] == '_')) {
    if (text[i] != '_') number += text[i];
    ++i;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) return {Outcome::outOfRange, 0, 0};
  if (error != std::errc() || end != number.data() + number.size())
    std::abort();  // the reference itself is wrong
  return {Outcome::value, value, i - start};
}

[[noreturn]] void mismatch(const char* what, std::string_view text) {
  std::fprintf(stderr, "parseInt disagrees with the reference (%s) for [%.*s]\n", what,
               static_cast<int>(text.size()), text.data());
  std::abort();
}

void expectFailure(const failure::ValueError& error, Outcome outcome, std::string_view text) {
  if (outcome == Outcome::outOfRange) {
    if (error.message() != "Parsed integer outside of valid range" ||
        error.site().procname != "integerOutOfRangeError")
      mismatch("range failure", text);
  } else if (error.message() != "invalid integer: " + std::string(text) ||
             error.site().procname != "parseInt") {
    mismatch("invalid-integer failure", text);
  }
}

void checkWhole(std::string_view text) {
  Expected expected = reference(text, 0);
  if (expected.outcome == Outcome::value && expected.used != text.size()) expected.outcome = Outcome::invalid;
  try {
    const std::int64_t value = svgtext::parseInt(text);
    if (expected.outcome != Outcome::value || value != expected.value) mismatch("accepted", text);
  } catch (const failure::ValueError& error) {
    if (expected.outcome == Outcome::value) mismatch("rejected", text);
    expectFailure(error, expected.outcome, text);
  }
}

void checkPrefix(std::string_view text, std::size_t start) {
  const Expected expected = reference(text, start);
  try {
    const svgtext::internal::RawInt raw = svgtext::internal::rawParseInt(text, start);
    if (expected.outcome == Outcome::outOfRange) mismatch("prefix out of range accepted", text);
    if (raw.used != expected.used || (raw.used != 0 && raw.value != expected.value))
      mismatch("prefix value", text);
  } catch (const failure::ValueError& error) {
    if (expected.outcome != Outcome::outOfRange) mismatch("prefix rejected", text);
    expectFailure(error, Outcome::outOfRange, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkWhole(text);
  // A start inside the text, at its end, and past it.
  fuzzing::FuzzInput in(data, size);
  checkPrefix(text, static_cast<std::size_t>(in.below(size + 2)));
  return 0;
}
