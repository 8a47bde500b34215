// The serialiser with every layout parameter open, for the tests and the
// fuzzer; the library itself only writes at indentation 0, step 2, with
// line breaks.
#pragma once

#include <cstdint>
#include <string>

#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/sink.hpp"

namespace svgtext::internal {

// Writes the text form of `node` to `sink` at indentation `indent` with
// indentation step `step`; `lineBreaks` decides whether each indentation
// string starts with a line feed. A null node writes nothing.
// Raises OverflowError "over- or underflow" (procname "add") when an
// indentation leaves the int64 range.
void write(Sink& sink, const XmlNode& node, std::int64_t indent, std::int64_t step, bool lineBreaks);

// The same, appended to `out`.
void add(std::string& out, const XmlNode& node, std::int64_t indent, std::int64_t step, bool lineBreaks);

}  // namespace svgtext::internal
