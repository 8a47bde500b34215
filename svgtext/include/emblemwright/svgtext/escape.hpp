// The two escape contexts of the text form, and the one place that applies
// them. Text runs and comment bodies escape < > & " and the apostrophe;
// attribute values, always in double quotes, leave the apostrophe alone.
// Every other byte is copied as it is, so line feeds, tabs, control bytes
// and UTF-8 sequences pass through unchanged.
//
// The serialiser and the renderer's template filler both escape through
// these functions, so the two cannot disagree about a byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace svgtext {

// Where a value is written, which decides how it is escaped.
enum class Escape : std::uint8_t {
  attribute,  // an attribute value in double quotes
  text,       // a text run or a comment body
};

// The most bytes one byte becomes once escaped ("&quot;", "&apos;").
inline constexpr std::size_t kMaxEntity = 6;

namespace internal {

inline constexpr std::string_view kEntities[] = {{}, "&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
// How many bytes longer each entity is than the byte it replaces.
inline constexpr std::uint8_t kEntityGrowth[] = {0, 3, 3, 4, 5, 5};

// For each byte, the index of its entity in kEntities (0: written as it is).
using EntityTable = std::array<std::uint8_t, 256>;

constexpr EntityTable makeEntityTable(Escape context) noexcept {
  EntityTable table{};
  table[static_cast<unsigned char>('<')] = 1;
  table[static_cast<unsigned char>('>')] = 2;
  table[static_cast<unsigned char>('&')] = 3;
  table[static_cast<unsigned char>('"')] = 4;
  if (context == Escape::text) table[static_cast<unsigned char>('\'')] = 5;
  return table;
}

inline constexpr EntityTable kAttributeEntities = makeEntityTable(Escape::attribute);
inline constexpr EntityTable kTextEntities = makeEntityTable(Escape::text);

constexpr const EntityTable& entitiesOf(Escape context) noexcept {
  return context == Escape::text ? kTextEntities : kAttributeEntities;
}

static_assert([] {
  for (std::size_t i = 1; i < std::size(kEntities); ++i) {
    if (kEntities[i].size() != kEntityGrowth[i] + 1u || kEntities[i].size() > kMaxEntity) return false;
  }
  return true;
}());

}  // namespace internal

// Whether `byte` is replaced by an entity in `context`.
constexpr bool needsEscape(char byte, Escape context) noexcept {
  return internal::entitiesOf(context)[static_cast<unsigned char>(byte)] != 0;
}

// The size of `text` once escaped for `context`.
constexpr std::size_t escapedSize(std::string_view text, Escape context) noexcept {
  const internal::EntityTable& entities = internal::entitiesOf(context);
  std::size_t size = text.size();
  for (char c : text) size += internal::kEntityGrowth[entities[static_cast<unsigned char>(c)]];
  return size;
}

// Writes `text` escaped for `context` at `out` and returns the end of what
// it wrote, `out + escapedSize(text, context)`.
inline char* writeEscaped(char* out, std::string_view text, Escape context) noexcept {
  const internal::EntityTable& entities = internal::entitiesOf(context);
  for (char c : text) {
    const std::uint8_t entity = entities[static_cast<unsigned char>(c)];
    if (entity == 0) {
      *out++ = c;
    } else {
      const std::string_view replacement = internal::kEntities[entity];
      std::memcpy(out, replacement.data(), replacement.size());
      out += replacement.size();
    }
  }
  return out;
}

// Appends `text` escaped for `context` to `out`. A long value with few
// special bytes (an icon's base64 text has none) is copied in runs.
inline void appendEscaped(std::string& out, std::string_view text, Escape context) {
  const internal::EntityTable& entities = internal::entitiesOf(context);
  const char* const end = text.data() + text.size();
  const char* run = text.data();
  for (const char* p = run; p != end; ++p) {
    const std::uint8_t entity = entities[static_cast<unsigned char>(*p)];
    if (entity == 0) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    out.append(internal::kEntities[entity]);
    run = p + 1;
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

}  // namespace svgtext
