// Rendering a badge to its SVG document, and storing it in a file.
#pragma once

#include <string>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/export.hpp"
#include "emblemwright/revision.hpp"

namespace emblemwright {

// The exact text of the badge's SVG document in `revision`. Reads the icon
// file anew when the badge has one. Does not change the badge.
// Raises OverflowError "over- or underflow" when a size leaves the int64
// range, IOError "errno: N `text`" when the icon cannot be read.
EMBLEMWRIGHT_API std::string toSvg(const Badge& badge, Revision revision = kCurrentRevision);

// Renders the badge and stores the document in `filename`.
// The file is touched only after rendering succeeded, and is replaced as a
// whole: a failure never leaves an existing badge emptied or half-written.
// Raises what toSvg raises, and IOError when the file cannot be written.
EMBLEMWRIGHT_API void write(const Badge& badge, std::string_view filename,
                            Revision revision = kCurrentRevision);

}  // namespace emblemwright
