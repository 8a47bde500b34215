// Integer and float texts, and the decimal parser behind the numeric
// settings.
//
// The forms are part of the badge file format, so nothing here depends on
// the locale except the C library's float formatting, whose decimal comma is
// mended afterwards. The parser accepts only ASCII: a sign, digits and
// underscores after a digit; no white space, no base prefix.
#include "emblemwright/svgtext/convert.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "convert_internal.hpp"
#include "emblemwright/failure/failure.hpp"

namespace svgtext {
namespace {

constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

[[noreturn]] void raiseOutOfRange() {
  throw failure::ValueError("Parsed integer outside of valid range", FAILURE_SITE("integerOutOfRangeError"));
}

[[noreturn]] void raiseInvalidInteger(std::string_view text) {
  std::string msg = "invalid integer: ";
  msg.append(text);
  throw failure::ValueError(std::move(msg), FAILURE_SITE("parseInt"));
}

}  // namespace

void addInt(std::string& out, std::int64_t value) {
  char buffer[kMaxIntText];
  out.append(buffer, writeInt(buffer, value));
}

std::string intToStr(std::int64_t value) {
  std::string out;
  addInt(out, value);
  return out;
}

std::string thousandthsToStr(std::int64_t value) {
  char text[kMaxIntText + 4];
  return {text, static_cast<std::size_t>(writeThousandths(text, value) - text)};
}

std::size_t internal::writeFloatToBuffer(std::array<char, 65>& buffer, double value) noexcept {
  const int written = std::snprintf(buffer.data(), buffer.size(), "%.16g", value);
  if (written < 0) {
    buffer[0] = '\0';
    return 0;
  }
  // The longest "%.16g" text is about 24 bytes; the clamp only keeps the
  // count honest should a C library ever print more.
  const auto length = static_cast<std::size_t>(written);
  return length < buffer.size() ? length : buffer.size() - 1;
}

void internal::appendFloatText(std::string& out, std::string_view formatted) {
  if (!formatted.empty()) {
    // The non-finite spellings differ between C libraries ("nan", "-nan",
    // "1.#QNAN", "1.#IND", "inf", "1.#INF", "INF"); their last byte tells
    // them apart from any number, whose text ends in a digit.
    switch (formatted.back()) {
      case 'N':
      case 'n':
      case 'D':
      case 'd': out.append("nan"); return;
      case 'F': out.append(formatted.front() == '-' ? "-inf" : "inf"); return;
      default: break;
    }
  }
  const std::size_t first = out.size();
  out.append(formatted);
  bool pointOrLetter = false;
  for (std::size_t i = first; i < out.size(); ++i) {
    char& c = out[i];
    if (c == ',') c = '.';  // a decimal comma from the C library's locale
    pointOrLetter = pointOrLetter || c == '.' || isAsciiLetter(c);
  }
  // "15" would read as an integer; the float form always shows a fraction.
  // An exponent form ("1e+16") carries a letter and stays as it is.
  if (!pointOrLetter) out.append(".0");
}

char* writeFloat(char* out, double value) {
  // Some C runtimes spell a NaN "-nan(ind)", which the last-byte rule of
  // appendFloatText would not catch; the value itself decides first.
  const auto put = [out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  };
  if (std::isnan(value)) return put("nan");
  if (std::isinf(value)) return put(value < 0 ? "-inf" : "inf");
  // Whole and half values below 10^15, which is what badge baselines are:
  // "%.16g" writes every digit of them and at most ".5", so their text is
  // made here without the C library's much slower conversion. Zero keeps
  // the general path for its sign.
  const double twice = value * 2;
  if (value != 0 && std::fabs(value) < 1e15 && twice == std::trunc(twice)) {
    const auto halves = static_cast<std::int64_t>(twice);
    const std::int64_t whole = halves / 2;  // toward zero, as the text is
    char* p = out;
    if (halves < 0) *p++ = '-';
    p = writeInt(p, whole < 0 ? -whole : whole);
    p[0] = '.';
    p[1] = halves % 2 != 0 ? '5' : '0';
    return p + 2;
  }
  std::array<char, 65> buffer;
  const std::size_t length = internal::writeFloatToBuffer(buffer, value);
  std::string text;
  internal::appendFloatText(text, std::string_view(buffer.data(), length));
  return put(std::string_view(text).substr(0, kMaxFloatText));
}

void addFloat(std::string& out, double value) {
  char buffer[kMaxFloatText];
  out.append(buffer, writeFloat(buffer, value));
}

std::string floatToStr(double value) {
  std::string out;
  addFloat(out, value);
  return out;
}

internal::RawInt internal::rawParseInt(std::string_view text, std::size_t start) {
  const std::size_t size = text.size();
  std::size_t pos = start;
  bool negative = false;
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos >= size || !isDigit(text[pos])) return {};

  // Accumulated as a negative number: the negative range is one larger, so
  // "-9223372036854775808" fits on the way. (kMinInt + d) / 10 truncates
  // toward zero, which for these negative values is the ceiling, so the test
  // is exactly "running * 10 - d would pass kMinInt".
  std::int64_t running = 0;
  do {
    const int digit = text[pos] - '0';
    if (running < (kMinInt + digit) / 10) raiseOutOfRange();
    running = running * 10 - digit;
    ++pos;
    while (pos < size && text[pos] == '_') ++pos;
  } while (pos < size && isDigit(text[pos]));

  if (!negative) {
    if (running == kMinInt) raiseOutOfRange();
    running = -running;
  }
  return {pos - start, running};
}

std::int64_t parseInt(std::string_view text) {
  const internal::RawInt raw = internal::rawParseInt(text, 0);
  if (raw.used == 0 || raw.used != text.size()) raiseInvalidInteger(text);
  return raw.value;
}

}  // namespace svgtext
