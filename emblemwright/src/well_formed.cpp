// Well-formed document texts for the fitted layout. The check is a plain
// scan, since almost every text is printable ASCII and needs no copy.
#include "well_formed.hpp"

#include <cstdint>
#include <cstring>
#include <memory>

#include "emblemwright/metrics/utf8.hpp"

namespace emblemwright::internal {
namespace {

constexpr bool isXmlControl(unsigned char byte) noexcept {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// U+FFFE and U+FFFF are valid UTF-8 but no XML character.
constexpr bool isXmlChar(const metrics::Utf8Step& step) noexcept {
  return step.valid && step.codePoint != 0xFFFE && step.codePoint != 0xFFFF;
}

// Whether every byte is printable ASCII (0x20-0x7F), eight at a time: a
// byte below 0x20 sets its top bit when 0x20 is taken from it, a byte from
// 0x80 has it set. A borrow can only follow a byte below 0x20, which
// already gives false.
bool isPrintableAscii(std::string_view text) noexcept {
  constexpr std::uint64_t kSpaces = 0x2020202020202020u;
  constexpr std::uint64_t kTopBits = 0x8080808080808080u;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if (((word - kSpaces) | word) & kTopBits) return false;
  }
  for (; at < text.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool isWellFormedText(std::string_view text) noexcept {
  if (isPrintableAscii(text)) return true;  // almost every text
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (isXmlControl(byte)) return false;
      ++at;
      continue;
    }
    const metrics::Utf8Step step = metrics::decodeUtf8(text, at);
    if (!isXmlChar(step)) return false;
    at += step.length;
  }
  return true;
}

std::string wellFormedText(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (isXmlControl(byte)) {
        out += kReplacement;
      } else {
        out += static_cast<char>(byte);
      }
      ++at;
      continue;
    }
    const metrics::Utf8Step step = metrics::decodeUtf8(text, at);
    if (isXmlChar(step)) {
      out.append(text.substr(at, step.length));
    } else {
      out += kReplacement;
    }
    at += step.length;
  }
  return out;
}

bool hasWellFormedTexts(const BadgeRecord& badge) noexcept {
  for (std::string BadgeRecord::*field : kDocumentTexts) {
    if (!isWellFormedText(badge.*field)) return false;
  }
  return true;
}

Badge withWellFormedTexts(const BadgeRecord& badge) {
  auto copy = std::make_shared<BadgeRecord>(badge);
  for (std::string BadgeRecord::*field : kDocumentTexts) copy.get()->*field = wellFormedText(badge.*field);
  return copy;
}

}  // namespace emblemwright::internal
