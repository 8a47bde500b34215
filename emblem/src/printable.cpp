// One escape form, \xNN, for every byte that is not shown as itself.
#include "printable.hpp"

#include "emblemwright/metrics/utf8.hpp"

namespace emblem {
namespace {

// Goes through unsigned char because a plain char may be signed, and a byte such as 0xc3 would
// then give a negative index into kHex.
void appendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
  }
}

bool plainInLogField(unsigned char c) noexcept { return c > 0x20 && c < 0x7f && c != '"' && c != '\\'; }

}  // namespace

void appendPrintable(std::string& out, std::string_view text, Shown how) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    // A log field is escaped byte by byte without decoding, so é (0xc3 0xa9) becomes \xc3\xa9.
    if (how == Shown::inLogField) {
      if (plainInLogField(c))
        out += text[at];
      else
        appendEscaped(out, text.substr(at, 1));
      ++at;
      continue;
    }
    if (c >= 0x20 && c < 0x7f) {
      out += text[at++];
      continue;
    }
    const metrics::Utf8Step step = metrics::decodeUtf8(text, at);
    const std::string_view sequence = text.substr(at, step.length);
    // C1 controls are valid UTF-8, so validity alone would let them through: U+009B arrives as
    // 0xc2 0x9b and both bytes are escaped.
    const bool control = step.codePoint < 0x20 || (step.codePoint >= 0x7f && step.codePoint <= 0x9f);
    if (step.valid && !control)
      out += sequence;
    else
      appendEscaped(out, sequence);
    at += step.length;
  }
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendPrintable(out, text);
  return out;
}

}  // namespace emblem
