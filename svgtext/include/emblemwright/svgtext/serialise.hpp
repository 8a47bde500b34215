// The exact text form of an element tree: no declaration, no final line
// feed, attributes in table slot order, two-space indentation only between
// element-only children, and two escape tables (the apostrophe is escaped in
// text but not in attribute values).
#pragma once

#include <cstdint>
#include <string>

#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/export.hpp"

namespace svgtext {

// The text of `root` and everything below it: add() with indentation 0,
// step 2 and line breaks on.
SVGTEXT_API std::string toText(const XmlNode& root);

// Appends the text form of `node` to `out` at indentation `indent` with
// indentation step `step`; `lineBreaks` decides whether each indentation
// string starts with a line feed. A null node appends nothing.
SVGTEXT_API void add(std::string& out, const XmlNode& node, std::int64_t indent,
                     std::int64_t step, bool lineBreaks);

}  // namespace svgtext
