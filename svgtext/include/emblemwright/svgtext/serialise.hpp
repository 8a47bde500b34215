// The exact text form of an element tree: no declaration, no final line
// feed, attributes in table slot order, two-space indentation only between
// element-only children, and the two escape contexts of escape.hpp (the
// apostrophe is escaped in text but not in attribute values).
#pragma once

#include <string>

#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/export.hpp"
#include "emblemwright/svgtext/sink.hpp"

namespace svgtext {

// The text of `root` and everything below it, at indentation 0 with step 2
// and line breaks on. A tree of any depth: the walk keeps its own stack.
SVGTEXT_API std::string toText(const XmlNode& root);

// Hands the text of `root` (as toText makes it) to `sink`, piece by piece.
SVGTEXT_API void write(Sink& sink, const XmlNode& root);

}  // namespace svgtext
