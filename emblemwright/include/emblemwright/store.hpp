// Storing badges with more say than write(badge, filename): durability
// against power loss on request, and a Store for many badges in one
// process, which sets up once what every badge would otherwise set up
// again (signal dispositions, the process id, each output folder).
//
// Every form keeps write's guarantees: an existing file is never emptied or
// half-written, keeps its identity (owner, group, mode, attributes, links),
// and a failed rendering leaves it as it was.
#pragma once

#include <memory>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/export.hpp"
#include "emblemwright/revision.hpp"

namespace emblemwright {

namespace internal {
class StoreSession;
}

struct StoreOptions {
  // Flush each badge's bytes to the disk before it is renamed into place (or
  // once they are written in place), and its folder after the rename, so
  // that a badge stored before a power loss is found whole after it. Off,
  // the file system decides when bytes and renames reach the disk.
  bool sync = false;
};

// write(badge, filename, revision) with `options`. Raises what write
// raises, and with sync IOError "cannot sync folder `FOLDER`: errno: N
// `text`" when the folder cannot be flushed (the badge is then in place,
// but may not survive a power loss). FOLDER is the part of `filename`
// before its last separator, or "." for a bare name.
EMBLEMWRIGHT_API void write(const Badge& badge, std::string_view filename, Revision revision,
                            const StoreOptions& options);

// Stores `document`, the bytes of a badge drawn already (as PNG, say), in
// `filename` with write's guarantees and `options`. Raises what write
// raises for the file.
EMBLEMWRIGHT_API void writeDocument(std::string_view document, std::string_view filename,
                                    const StoreOptions& options = {});

// Many badges in one process: signal dispositions are set once, the process
// id is read once, and each output folder is opened once, the first time a
// name in it is stored, and kept open; names are then opened and created
// relative to it (a folder renamed while the Store lives keeps receiving
// its badges). A name found new is created without first probing for it.
// With sync, each badge's bytes are flushed before its rename, and each
// folder once, at finish(). Not for use from several threads at once.
// On POSIX a Store installs, for as long as it lives, a handler for SIGINT,
// SIGTERM, SIGHUP and SIGQUIT that passes each signal on to what was
// installed before it: at once, or, while a file is incomplete, once it is
// complete. Dispositions set while a Store lives are undone when it ends.
class EMBLEMWRIGHT_API Store {
 public:
  explicit Store(StoreOptions options = {});
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  // Restores the signal dispositions and closes the folders; flushes
  // nothing that finish() has not flushed.
  ~Store();

  // Renders `badge` in `revision` and stores it in `filename`, as write
  // does, with the Store's options. Raises what write raises.
  void write(const Badge& badge, std::string_view filename, Revision revision = kCurrentRevision);
  // Stores the bytes of a badge drawn already, as writeDocument does.
  void writeDocument(std::string_view document, std::string_view filename);
  // With sync, flushes every folder a badge was renamed into since the last
  // finish(); raises IOError "cannot sync folder `FOLDER`: ..." for the
  // first that fails (the others stay to be flushed by the next finish()).
  // Without sync, does nothing. The Store can be used again afterwards.
  void finish();

 private:
  std::unique_ptr<internal::StoreSession> session_;
};

}  // namespace emblemwright
