// A badge's document prepared for streaming: what can fail before the
// icon's bytes are read (a null badge, an overflow, an icon that cannot be
// opened) has failed by the time it exists, so a store can raise those
// before it touches the output, and then write the document as it is made.
#pragma once

#include <string>

#include "emblemwright/badge.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/revision.hpp"
#include "file_io.hpp"

namespace emblemwright::internal {

class StreamedDocument {
 public:
  // Raises what toSvg raises, except the icon's read errors.
  StreamedDocument(const Badge& badge, Revision revision);
  // The bytes of toSvg(badge, revision) to `sink`, in order (see the
  // streaming toSvg); the icon opened above is read here, so only once.
  void writeTo(DocumentSink& sink);

 private:
  std::string head_;
  std::string tail_;
  platform::Handle icon_;
  bool hasIcon_ = false;
};

}  // namespace emblemwright::internal
