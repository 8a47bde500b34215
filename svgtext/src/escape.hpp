// The two escape tables of the text form. Text runs and comment bodies escape
// < > & " and the apostrophe; attribute values, always in double quotes,
// leave the apostrophe alone. Every other byte is copied as it is, so line
// feeds, tabs, control bytes and UTF-8 sequences pass through unchanged.
//
// An icon's attribute value is megabytes of base64 with no special byte in
// it, so the scan looks up one table per byte and copies whole runs between
// special bytes instead of appending byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace svgtext::internal {

using EscapeTable = std::array<bool, 256>;

constexpr EscapeTable makeEscapeTable(bool escapeApostrophe) noexcept {
  EscapeTable table{};
  table[static_cast<unsigned char>('<')] = true;
  table[static_cast<unsigned char>('>')] = true;
  table[static_cast<unsigned char>('&')] = true;
  table[static_cast<unsigned char>('"')] = true;
  table[static_cast<unsigned char>('\'')] = escapeApostrophe;
  return table;
}

inline constexpr EscapeTable kTextEscapes = makeEscapeTable(true);
inline constexpr EscapeTable kAttrEscapes = makeEscapeTable(false);

// The replacement of a byte that one of the tables marks.
constexpr std::string_view entityFor(char byte) noexcept {
  switch (byte) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    default: return "&apos;";
  }
}

inline void appendEscaped(std::string& out, std::string_view in, const EscapeTable& table) {
  const char* const end = in.data() + in.size();
  const char* run = in.data();
  for (const char* p = run; p != end; ++p) {
    if (!table[static_cast<unsigned char>(*p)]) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    out.append(entityFor(*p));
    run = p + 1;
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

// Text runs and comment bodies.
inline void appendEscapedText(std::string& out, std::string_view in) {
  appendEscaped(out, in, kTextEscapes);
}

// Attribute values.
inline void appendEscapedAttr(std::string& out, std::string_view in) {
  appendEscaped(out, in, kAttrEscapes);
}

}  // namespace svgtext::internal
