// The one interface bytes are handed through, in order: a streamed document
// to a file, a socket or a hash, and inside the library a file's bytes to
// the encoder that turns them into a document's text.
#pragma once

#include <string_view>

#include "emblemwright/export.hpp"

namespace emblemwright {

class EMBLEMWRIGHT_API DocumentSink {
 public:
  // The next bytes; may raise, which ends whatever is handing them over.
  virtual void write(std::string_view bytes) = 0;

 protected:
  DocumentSink() = default;
  DocumentSink(const DocumentSink&) = default;
  DocumentSink& operator=(const DocumentSink&) = default;
  ~DocumentSink() = default;
};

}  // namespace emblemwright
