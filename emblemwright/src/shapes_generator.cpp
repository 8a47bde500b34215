// Build-time generator of the document shapes the renderer fills.
//
//   emblemwright_shapes_generator OUTPUT
//
// Builds the tree of build_tree.cpp once per shape (shadow filters or not,
// icon or not) with a placeholder in every slot, serialises it through
// svgtext's TemplateSink and writes the fixed texts and holes as constexpr
// data to OUTPUT. The renderer thus starts from pieces made by the same
// tree and serialiser as the reference path, and no process pays for
// building them. It fails when a slot is met in two escape contexts, since
// the filler escapes each slot's text once.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "build_tree.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "emblemwright/svgtext/template.hpp"

namespace {

using emblemwright::internal::kSlotCount;

// `text` as the body of a C++ string literal: printable ASCII as it is,
// everything else as a three-digit octal escape, which cannot swallow the
// byte after it.
std::string literal(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f || c == '?') {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: emblemwright_shapes_generator OUTPUT\n", stderr);
    return 2;
  }
  std::string out =
      "// Generated at build time by emblemwright_shapes_generator from the tree of\n"
      "// build_tree.cpp: the document shapes with their holes. Do not edit.\n";
  std::optional<svgtext::Escape> contexts[kSlotCount];
  std::string shapes;
  for (int shape = 0; shape < 4; ++shape) {
    const bool shadowFilters = shape / 2 != 0;
    const bool icon = shape % 2 != 0;
    std::string placeholders[kSlotCount];
    emblemwright::internal::SlotTexts texts;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      placeholders[slot] = svgtext::TemplateSink::placeholder(static_cast<std::uint8_t>(slot));
      texts[slot] = placeholders[slot];
    }
    svgtext::TemplateSink sink;
    svgtext::write(sink, emblemwright::internal::buildTree(texts, shadowFilters, icon));

    const std::string name = "kShape" + std::to_string(shape);
    out += "inline constexpr char " + name + "Fixed[] =\n    \"" + literal(sink.fixed()) + "\";\n";
    out += "inline constexpr ShapeHole " + name + "Holes[] = {\n";
    for (const svgtext::Hole& hole : sink.holes()) {
      out += "    {" + std::to_string(hole.offset) + ", static_cast<Slot>(" + std::to_string(hole.slot) +
             ")},\n";
      std::optional<svgtext::Escape>& known = contexts[hole.slot];
      if (known && *known != hole.context) {
        std::fprintf(stderr, "slot %u is written in two escape contexts\n", hole.slot);
        return 1;
      }
      known = hole.context;
    }
    out += "};\n";
    shapes += "    {std::string_view(" + name + "Fixed, " + std::to_string(sink.fixed().size()) + "), " +
              name + "Holes},\n";
  }
  out += "// By shadow filters * 2 + icon.\ninline constexpr DocumentShape kShapes[4] = {\n" + shapes +
         "};\n";
  out += "// The context each slot's text is escaped for; attribute for a slot no\n// shape has.\n";
  out += "inline constexpr svgtext::Escape kSlotContext[kSlotCount] = {\n";
  for (const auto& context : contexts) {
    out += context == svgtext::Escape::text ? "    svgtext::Escape::text,\n"
                                            : "    svgtext::Escape::attribute,\n";
  }
  out += "};\n";

  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
