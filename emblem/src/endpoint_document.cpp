// Reading the endpoint document with nlohmann-json. The library says where
// a syntax error is, but not where a value it parsed came from, so the
// top-level keys are found in the text by a small scanner over the (by then
// known valid) document: a schema problem then points at its field.
#include "endpoint_document.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>
#include <vector>

#include "suggest.hpp"

namespace emblem {
namespace {

using nlohmann::json;

// Deeper documents are refused before they are parsed: nothing in the
// schema nests, and the depth is what a hostile document would push.
constexpr std::size_t kMaxDepth = 32;

enum class Kind { version, text, integer, count, flag };

// Each field, what it holds, and where its value goes.
struct Field {
  std::string_view name;
  Kind kind;
  bool required;
  void (*store)(EndpointDocument&, const json&);
};

std::string textOf(const json& value) { return value.get<std::string>(); }

constexpr std::array<Field, 12> kFields = {{
    {"schemaVersion", Kind::version, true, [](EndpointDocument&, const json&) {}},
    {"label", Kind::text, true, [](EndpointDocument& d, const json& v) { d.label = textOf(v); }},
    {"message", Kind::text, true, [](EndpointDocument& d, const json& v) { d.message = textOf(v); }},
    {"color", Kind::text, false, [](EndpointDocument& d, const json& v) { d.color = textOf(v); }},
    {"labelColor", Kind::text, false, [](EndpointDocument& d, const json& v) { d.labelColor = textOf(v); }},
    {"isError", Kind::flag, false, [](EndpointDocument& d, const json& v) { d.isError = v.get<bool>(); }},
    {"namedLogo", Kind::text, false, [](EndpointDocument& d, const json& v) { d.namedLogo = textOf(v); }},
    {"logoSvg", Kind::text, false, [](EndpointDocument& d, const json& v) { d.logoSvg = textOf(v); }},
    {"logoColor", Kind::text, false, [](EndpointDocument& d, const json& v) { d.logoColor = textOf(v); }},
    {"logoWidth", Kind::integer, false,
     [](EndpointDocument& d, const json& v) { d.logoWidth = v.get<std::int64_t>(); }},
    {"style", Kind::text, false, [](EndpointDocument& d, const json& v) { d.style = textOf(v); }},
    {"cacheSeconds", Kind::count, false,
     [](EndpointDocument& d, const json& v) { d.cacheSeconds = v.get<std::int64_t>(); }},
}};

std::string_view expectation(Kind kind) {
  switch (kind) {
    case Kind::version: return "1";
    case Kind::text: return "a string";
    case Kind::integer: return "a whole number";
    case Kind::count: return "a whole number of seconds, 0 or more";
    case Kind::flag: break;
  }
  return "true or false";
}

bool fits(const json& value, Kind kind) {
  switch (kind) {
    case Kind::version: return value.is_number_integer() && value.get<std::int64_t>() == 1;
    case Kind::text: return value.is_string();
    case Kind::integer: return value.is_number_integer() && value.get<std::int64_t>() >= 0;
    case Kind::count: return value.is_number_integer() && value.get<std::int64_t>() >= 0;
    case Kind::flag: break;
  }
  return value.is_boolean();
}

TextPosition positionOf(std::string_view text, std::size_t offset) {
  TextPosition at;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++at.line;
      at.column = 1;
    } else if ((c & 0xc0) != 0x80) {  // a character's first byte
      ++at.column;
    }
  }
  return at;
}

struct KeyAt {
  std::string key;
  std::size_t offset;  // of its opening quote
};

// The keys of the root object in order, or nothing when the nesting is too
// deep. Only called on text that parsed as a JSON object, except for the
// depth, which it checks first on any text.
std::optional<std::vector<KeyAt>> rootKeys(std::string_view text, std::size_t& deepAt) {
  std::vector<KeyAt> keys;
  std::size_t depth = 0;
  bool expectKey = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i;
      bool escaped = false;
      for (++i; i < text.size() && (text[i] != '"' || escaped); ++i) escaped = !escaped && text[i] == '\\';
      if (depth == 1 && expectKey) {
        const std::string_view raw = text.substr(start, i + 1 - start);
        std::string key(raw.substr(1, raw.size() - 2));
        if (key.find('\\') != std::string::npos) {
          const json decoded = json::parse(raw, nullptr, false);
          key = decoded.is_string() ? decoded.get<std::string>() : std::string();
        }
        keys.push_back({std::move(key), start});
        expectKey = false;
      }
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) {
        deepAt = i;
        return std::nullopt;
      }
      expectKey = depth == 1 && c == '{';
    } else if (c == '}' || c == ']') {
      if (depth > 0 && --depth == 0) break;  // the root's end: the parser reads nothing after it either
    } else if (c == ',' && depth == 1) {
      expectKey = true;
    }
  }
  return keys;
}

DocumentReading failed(std::string field, TextPosition at, std::string expected) {
  return {std::nullopt, {std::move(field), at, std::move(expected)}};
}

}  // namespace

DocumentReading readEndpointDocument(std::string_view text) {
  std::size_t deepAt = 0;
  const std::optional<std::vector<KeyAt>> keys = rootKeys(text, deepAt);
  if (!keys) {
    return failed("", positionOf(text, deepAt),
                  "at most " + std::to_string(kMaxDepth) + " levels of nesting");
  }
  // The parser takes a NUL byte for the end of the text, where JSON allows
  // none at all.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return failed("", positionOf(text, nul), "valid JSON");
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // The byte is counted from 1, and points at the first byte that broke
    // the syntax (past the end for a document cut short).
    const std::size_t offset = e.byte > 0 ? static_cast<std::size_t>(e.byte - 1) : 0;
    return failed("", positionOf(text, offset), "valid JSON");
  } catch (const json::exception&) {
    // A number too large for any type; the library does not say where.
    return failed("", TextPosition{}, "valid JSON with numbers in range");
  }
  if (!root.is_object()) return failed("", positionOf(text, text.find_first_not_of(" \t\r\n")), "a JSON object");

  EndpointDocument doc;
  std::array<bool, kFields.size()> seen{};
  std::vector<std::string> known;
  for (const Field& f : kFields) known.emplace_back(f.name);
  for (const KeyAt& k : *keys) {
    const TextPosition at = positionOf(text, k.offset);
    std::size_t index = 0;
    while (index < kFields.size() && kFields[index].name != k.key) ++index;
    if (index == kFields.size()) {
      std::string expected = "one of the endpoint document's fields";
      if (const auto near = closestName(k.key, known)) expected += " (did you mean `" + *near + "`?)";
      return failed(k.key, at, std::move(expected));
    }
    const Field& f = kFields[index];
    if (seen[index]) return failed(k.key, at, "the field only once");
    seen[index] = true;
    const auto found = root.find(k.key);
    if (found == root.end()) return failed(k.key, at, "valid JSON");
    const json& value = *found;
    if (!fits(value, f.kind)) return failed(k.key, at, std::string(expectation(f.kind)));
    f.store(doc, value);
  }
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].required && !seen[i]) {
      return failed(std::string(kFields[i].name), positionOf(text, text.find('{')),
                    "the field (" + std::string(expectation(kFields[i].kind)) + ")");
    }
  }
  return {std::move(doc), {}};
}

std::string describe(const DocumentProblem& problem) {
  std::string text = "line " + std::to_string(problem.at.line) + ", column " + std::to_string(problem.at.column) +
                     ": ";
  if (!problem.field.empty()) text += "`" + problem.field + "`: ";
  return text + "expected " + problem.expected;
}

}  // namespace emblem
