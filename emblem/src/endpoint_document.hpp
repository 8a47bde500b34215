// The endpoint document: the small JSON object a CI job writes so that a
// badge shows live data,
//   {"schemaVersion": 1, "label": "coverage", "message": "93%", "color": "brightgreen"}
// with the optional fields labelColor, isError, namedLogo, logoSvg,
// logoColor, logoWidth, style and cacheSeconds. Read strictly: a document
// that breaks the schema says which field, where, and what was expected,
// since its author is a person fixing a CI script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emblem {

// Where in a document something is, counted from 1.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// What is wrong with a document: the field (empty when the document is not
// JSON at all or is not an object), where, and what was expected.
struct DocumentProblem {
  std::string field;
  TextPosition at;
  std::string expected;  // "a string", "1", "valid JSON (...)", ...
};

struct EndpointDocument {
  std::string label;
  std::string message;
  std::optional<std::string> color{};
  std::optional<std::string> labelColor{};
  bool isError = false;
  std::optional<std::string> namedLogo{};
  std::optional<std::string> logoSvg{};
  std::optional<std::string> logoColor{};
  std::optional<std::int64_t> logoWidth{};
  std::optional<std::string> style{};
  std::optional<std::int64_t> cacheSeconds{};
};

// The document `text` holds, or the first problem found. Never throws on any
// input.
struct DocumentReading {
  std::optional<EndpointDocument> document;
  DocumentProblem problem;  // when there is no document
};
DocumentReading readEndpointDocument(std::string_view text);

// "line 3, column 14: `color`: expected a string", for people.
std::string describe(const DocumentProblem& problem);

}  // namespace emblem
