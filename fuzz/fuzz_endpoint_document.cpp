// Fuzz target: the endpoint document reader over any bytes a document
// server could send. It must never throw or crash, must say where a problem
// is within the text (a line and column that exist), and a document it reads
// must be read the same way again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "endpoint_document.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "endpoint document: %s for [%.*s]\n", what,
               static_cast<int>(text.size() > 200 ? 200 : text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const emblem::DocumentReading r = emblem::readEndpointDocument(text);
  if (r.document) {
    const emblem::DocumentReading again = emblem::readEndpointDocument(text);
    if (!again.document || again.document->label != r.document->label ||
        again.document->message != r.document->message)
      fail("read differently twice", text);
    return 0;
  }
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  if (r.problem.at.line < 1 || r.problem.at.line > lines || r.problem.at.column < 1 ||
      r.problem.at.column > text.size() + 1)
    fail("a problem placed outside the text", text);
  if (r.problem.expected.empty()) fail("a problem that says nothing", text);
  return 0;
}
