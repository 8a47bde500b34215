// Rendering a badge to its SVG document, and storing it in a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/export.hpp"
#include "emblemwright/revision.hpp"
#include "emblemwright/sink.hpp"  // DocumentSink

namespace emblemwright {

// The exact text of the badge's SVG document in `revision`. Reads the icon
// file anew when the badge has one. Does not change the badge.
// Raises ValueError "badge is null" (procname "toSvg") for a null badge,
// OverflowError "over- or underflow" when a size leaves the int64 range,
// IOError "cannot open icon `PATH`: errno: N `text`" when the icon
// cannot be opened and "errno: N `text`" when it cannot be read; in the
// fitted layout, ValueError for a link, an id suffix or a logo it does not
// take (see badge.hpp).
EMBLEMWRIGHT_API std::string toSvg(const Badge& badge, Revision revision = kCurrentRevision);

// The same text written into `out`, whose contents it replaces. `out`
// keeps its capacity, so a caller that renders many badges into one string
// allocates only when a document outgrows every earlier one. Raises what
// toSvg raises, and then leaves `out` as it was.
// @pre out is none of the badge's own strings
EMBLEMWRIGHT_API void toSvg(const Badge& badge, Revision revision, std::string& out);

// The width at which the value text, measured in the default font, ends
// inside the badge drawn in `revision`, with the fitted layout's padding
// after it; set it as the badge's width to keep a revision readable.
// In the fitted layout this is the width it draws with when none is chosen.
// In revisions 1-3 the width cannot prevent the label and the value from
// overlapping: when the value has fewer bytes than the label, the value
// box starts at (label extent - value extent) + radius, inside the label
// text. Padding the value with trailing spaces up to the label's byte count
// avoids it, since the value box then starts one font size before the
// label extent, past the label text (a trailing space is not drawn); ask
// for the width after padding.
// Raises what toSvg raises (a null badge with procname "suggestWidth"), the
// icon's IOError excepted: the icon is not read, except in the fitted
// layout, whose logo is as wide as its proportions say.
EMBLEMWRIGHT_API std::int64_t suggestWidth(const Badge& badge, Revision revision = kCurrentRevision);

// Hands the bytes of toSvg(badge, revision) to `sink`, in order: the part
// before the icon, then the icon's base64 text made piece by piece while
// the file is read (768 KiB of it at a time), then the rest. Memory stays
// the same whatever the size of the icon.
// Raises what toSvg raises. A failure before any byte is written leaves the
// sink untouched; a read error midway comes after some bytes were written,
// which the caller then discards.
EMBLEMWRIGHT_API void toSvg(const Badge& badge, Revision revision, DocumentSink& sink);

// Renders the badge and stores the document in `filename`.
// The file is touched only after rendering succeeded, and only its bytes
// change: it keeps its owner, group, mode, extended attributes and hard
// links, and a failure never leaves it emptied, half-written or a temporary
// file beside it. The name is opened as given, so the kernel's checks on
// links and permissions apply as for any program writing it.
// Raises what toSvg raises, and IOError "cannot open `PATH` for writing:
// errno: N `text`" when the name cannot be opened or created (a NUL byte in
// it gives EINVAL), or another IOError when the file cannot be written.
EMBLEMWRIGHT_API void write(const Badge& badge, std::string_view filename,
                            Revision revision = kCurrentRevision);

}  // namespace emblemwright
