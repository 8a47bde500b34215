// write: render first, then store. Whatever can fail in a rendering before
// the icon's bytes are read (an overflow, an icon that cannot be opened)
// fails before the file is touched, so it leaves an existing badge as it
// was and creates no file. A badge with an icon is then streamed where the
// store goes through a temporary file, and made whole where it writes in
// place, so that a read error there still touches nothing.
#include <string>

#include "emblemwright/render.hpp"
#include "file_io.hpp"
#include "null_badge.hpp"
#include "streamed_document.hpp"

namespace emblemwright {
namespace {

class BadgeDocument final : public internal::DocumentSource {
 public:
  BadgeDocument(const Badge& badge, Revision revision)
      : badge_(badge), revision_(revision), stream_(badge, revision) {}
  void writeTo(DocumentSink& sink) const override { stream_.writeTo(sink); }
  // Reads the icon anew: the stream may have used up the opened one.
  std::string_view text(std::string& storage) const override {
    storage = toSvg(badge_, revision_);
    return storage;
  }

 private:
  const Badge& badge_;
  Revision revision_;
  mutable internal::StreamedDocument stream_;
};

}  // namespace

void write(const Badge& badge, std::string_view filename, Revision revision) {
  if (internal::recordOf(badge, "toSvg").image_path.empty()) {
    internal::storeFile(filename, toSvg(badge, revision));
    return;
  }
  internal::storeFile(filename, BadgeDocument(badge, revision));
}

}  // namespace emblemwright
