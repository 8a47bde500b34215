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
// Raises ValueError "badge is null" (procname "toSvg") for a null badge,
// OverflowError "over- or underflow" when a size leaves the int64 range,
// IOError "errno: N `text`" when the icon cannot be read.
EMBLEMWRIGHT_API std::string toSvg(const Badge& badge, Revision revision = kCurrentRevision);

// Where a streamed document goes: a file, a socket, a hash.
class EMBLEMWRIGHT_API DocumentSink {
 public:
  // The next bytes of the document; may raise, which ends the rendering.
  virtual void write(std::string_view bytes) = 0;

 protected:
  DocumentSink() = default;
  DocumentSink(const DocumentSink&) = default;
  DocumentSink& operator=(const DocumentSink&) = default;
  ~DocumentSink() = default;
};

// Hands the bytes of toSvg(badge, revision) to `sink`, in order: the part
// before the icon, then the icon's base64 text made piece by piece while
// the file is read (768 KiB of it at a time), then the rest. Memory stays
// the same whatever the size of the icon.
// Raises what toSvg raises. A failure before any byte is written leaves the
// sink untouched; a read error midway comes after some bytes were written,
// which the caller then discards.
EMBLEMWRIGHT_API void toSvg(const Badge& badge, Revision revision, DocumentSink& sink);

// Renders the badge and stores the document in `filename`.
// The file is touched only after rendering succeeded, and is replaced as a
// whole: a failure never leaves an existing badge emptied or half-written.
// Raises what toSvg raises, and IOError when the file cannot be written.
EMBLEMWRIGHT_API void write(const Badge& badge, std::string_view filename,
                            Revision revision = kCurrentRevision);

}  // namespace emblemwright
