// write: render first, then store. Whatever can fail in a rendering before
// the icon's bytes are read (an overflow, an icon that cannot be opened)
// fails before the file is touched, so it leaves an existing badge as it
// was and creates no file. A badge with an icon is then streamed where the
// store goes through a temporary file, and made whole where it writes in
// place, so that a read error there still touches nothing. A Store keeps one
// session of the store for all its badges; write makes one for each.
#include <memory>
#include <string>

#include "emblemwright/render.hpp"
#include "emblemwright/store.hpp"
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

void storeBadge(internal::StoreSession& session, const Badge& badge, std::string_view filename,
                Revision revision) {
  if (internal::recordOf(badge, "toSvg").image_path.empty()) {
    const std::string text = toSvg(badge, revision);
    session.store(filename, internal::WholeDocument(text));
    return;
  }
  session.store(filename, BadgeDocument(badge, revision));
}

}  // namespace

void write(const Badge& badge, std::string_view filename, Revision revision) {
  write(badge, filename, revision, StoreOptions{});
}

void write(const Badge& badge, std::string_view filename, Revision revision, const StoreOptions& options) {
  internal::StoreSession session(options.sync, false);
  storeBadge(session, badge, filename, revision);
  session.finish();
}

void writeDocument(std::string_view document, std::string_view filename, const StoreOptions& options) {
  internal::StoreSession session(options.sync, false);
  session.store(filename, internal::WholeDocument(document));
  session.finish();
}

Store::Store(StoreOptions options) : session_(std::make_unique<internal::StoreSession>(options.sync, true)) {}

Store::~Store() = default;

void Store::write(const Badge& badge, std::string_view filename, Revision revision) {
  storeBadge(*session_, badge, filename, revision);
}

void Store::writeDocument(std::string_view document, std::string_view filename) {
  session_->store(filename, internal::WholeDocument(document));
}

void Store::finish() { session_->finish(); }

}  // namespace emblemwright
