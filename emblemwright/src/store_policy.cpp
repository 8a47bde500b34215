// How a badge is saved over whatever the name holds, written once over the
// platform layer of file_io.hpp. What careful editors do:
//
//   the name holds          how it is stored
//   nothing                 temporary file in its directory, renamed into
//                           place; in a Store, a file made without a name
//                           and given it while no entry has it
//   a dangling link         the file it names created through the kernel,
//                           written with room reserved, removed on failure
//   a regular file, one     temporary file given the old owner, group, mode
//   link, identity kept     and extended attributes, renamed over it
//   standard output's or    written through that stream, where it stands
//   standard error's file
//   any other regular file  in place: locked, nothing cut first, room
//                           reserved, interrupts held, cut to length at the end
//   a device, FIFO, console written directly
//
// Into a temporary file the document is streamed as it is made, so memory
// does not grow with an icon: a failure midway only removes that file. In
// place it must be whole before a byte changes: it is streamed into an
// unnamed file beside the target and copied in, or, where there is none,
// made in memory, as it is everywhere else.
//
// The name is always opened through the kernel, relative to its folder, so
// the kernel decides about links, permissions and planted files exactly as
// for the user's own `echo x > name`; what the store learns about the file
// comes from the open handle afterwards. It never resolves the name itself.
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "emblemwright/render.hpp"
#include "file_io.hpp"
#include "io_failure.hpp"

namespace emblemwright::internal {
namespace {

using platform::FileFacts;
using platform::Folder;
using platform::Handle;
using platform::Opened;
using platform::Place;

// Bytes of the target's name kept in its temporary name: with the dot and
// ".tmp-PID-N" that stays far below the usual 255-byte limit.
constexpr std::size_t kTemporaryStem = 100;
constexpr int kTemporaryAttempts = 100;

// A platform state held for a scope: `enter` at once, `leave` at its end.
template <void (*enter)() noexcept, void (*leave)() noexcept>
class Scoped {
 public:
  Scoped() noexcept { enter(); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  ~Scoped() { leave(); }
};
using InterruptsHeld = Scoped<platform::holdInterrupts, platform::releaseInterrupts>;
// For a write that holds no interrupt (a device, a FIFO, a standard
// stream, a scratch file): its failure is reported, never a signal's death.
using WriteSignalsHeld = Scoped<platform::holdWriteSignals, platform::releaseWriteSignals>;

// "`.badge.svg.tmp-`": what every temporary name for `base` starts with.
std::string temporaryPrefix(const std::string& base) {
  return "." + base.substr(0, kTemporaryStem) + ".tmp-";
}

// The pid in a temporary name's "PID-N" tail, or 0 when it is not one of ours.
std::uint64_t pidOfTemporary(std::string_view tail) noexcept {
  const std::size_t dash = tail.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == tail.size()) return 0;
  std::uint64_t pid = 0;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return 0;
    if (i < dash) {
      if (pid > (UINT64_MAX - 9) / 10) return 0;
      pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
    }
  }
  return pid;
}

// The temporary-looking names of each directory this process has stored
// into, listed once: listing the directory at every store would make a batch
// of n badges in one directory read n² entries. A leftover that appears
// after the listing waits for the next process.
class LeftoverNames {
 public:
  // The names in `folder` that start with `prefix`, taken out of the list:
  // each is looked at once.
  std::vector<std::string> take(const Folder& folder, const std::string& prefix) {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto [listed, isNew] = byDirectory_.try_emplace(folder.identity);
    if (isNew || folder.identity.empty()) listed->second = platform::entriesStartingWith(folder, ".");
    std::vector<std::string> taken;
    std::vector<std::string>& names = listed->second;
    for (auto it = names.begin(); it != names.end();) {
      if (it->compare(0, prefix.size(), prefix) == 0) {
        taken.push_back(std::move(*it));
        it = names.erase(it);
      } else {
        ++it;
      }
    }
    return taken;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> byDirectory_;
};

// A run killed outright (SIGKILL, power loss) leaves its temporary file;
// the next run for the same name removes those whose process is gone. A
// live process's file is never touched: it may be about to rename it.
void removeLeftovers(const Place& place, std::uint64_t self) {
  static LeftoverNames leftovers;
  const std::string prefix = temporaryPrefix(place.base);
  for (const std::string& name : leftovers.take(*place.folder, prefix)) {
    if (name.size() <= prefix.size()) continue;
    const std::uint64_t pid = pidOfTemporary(std::string_view(name).substr(prefix.size()));
    if (pid != 0 && pid != self && !platform::processExists(pid)) platform::removeEntry(*place.folder, name);
  }
}

// A temporary file beside `place.base`, removed again unless released.
class Temporary {
 public:
  Temporary(const Place& place, std::uint64_t pid) : place_(place), pid_(pid) {}
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    file.close();
    if (!name_.empty()) platform::removeEntry(*place_.folder, name_);
  }
  // 0 or the errno of the first attempt that failed other than "exists".
  // `permissions`: as createTemporary takes them.
  int create(std::uint32_t permissions) {
    const std::string stem = temporaryPrefix(place_.base) + std::to_string(pid_) + "-";
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      std::string name = stem + std::to_string(attempt);
      Opened made = platform::createTemporary(*place_.folder, name, permissions);
      if (made.error == 0) {
        file = std::move(made.file);
        name_ = std::move(name);
        return 0;
      }
      if (made.error != EEXIST) return made.error;
    }
    return EEXIST;
  }
  const std::string& name() const noexcept { return name_; }
  void release() noexcept { name_.clear(); }

  Handle file;

 private:
  const Place& place_;
  std::uint64_t pid_;
  std::string name_;
};

void closeOrRaise(Handle& file) {
  if (const int error = file.close(); error != 0) raiseEIO(error);
}

bool isOutOfRoom(int error) noexcept {
#if defined(EDQUOT)
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC;
}

// The directory will not take another entry: the file itself may still be
// written, in place.
bool refusesNewEntry(int error) noexcept {
  return error == EACCES || error == EPERM || error == EROFS || isOutOfRoom(error) || error == EMLINK;
}

// The temporary file cannot be made to look like the old one (another
// owner, attributes it may not set): in place keeps all of that.
bool cannotKeepIdentity(int error) noexcept {
  return error == EPERM || error == EACCES || error == ENOTSUP || isOutOfRoom(error) || error == E2BIG ||
         error == ERANGE;
}

// The file system refuses to rename over this entry (a bind-mounted file,
// another file system, a sticky directory's rule): in place instead.
bool renameRefused(int error) noexcept { return error == EPERM || error == EBUSY || error == EXDEV; }

// A failed write or close of a fresh file. When the file was to replace
// `replacing` and the disk has no room for it, the old badge is kept though
// the new one might have fitted in its place: the message says that the
// replacement failed, not merely a write.
[[noreturn]] void raiseFreshFailure(int error, std::string_view replacing) {
  if (!replacing.empty() && isOutOfRoom(error)) raiseCannotReplace(replacing, error);
  raiseEIO(error);
}

// Writes a streamed document into a fresh file. A held interrupt ends it
// between two pieces, so that Ctrl-C does not wait for a large icon: the
// caller's unwinding removes the file before the signal is delivered. A
// document given whole is one piece and costs no look at the signals.
class FileSink final : public DocumentSink {
 public:
  FileSink(const Handle& file, std::string_view replacing) noexcept : file_(file), replacing_(replacing) {}
  void write(std::string_view bytes) override {
    if (started_ && platform::interruptPending()) raiseEIO(EINTR);
    started_ = true;
    if (const int error = platform::writeAll(file_, bytes); error != 0) {
      if (error == platform::kTookNothing) raiseShortWrite();
      raiseFreshFailure(error, replacing_);
    }
  }

 private:
  const Handle& file_;
  std::string_view replacing_;
  bool started_ = false;
};

// `replacing`: the name the file is to replace, or empty for a new name.
// With `sync` the bytes reach the disk before the file is closed, and so
// before any rename can show it.
void writeFresh(Handle& file, const DocumentSource& document, std::string_view replacing, bool sync) {
  FileSink sink(file, replacing);
  document.writeTo(sink);
  if (sync) {
    if (const int error = platform::flushData(file); error != 0) raiseFreshFailure(error, replacing);
  }
  if (const int error = file.close(); error != 0) raiseFreshFailure(error, replacing);
}

// Writes all of `text` to `file`, from its start when `fromStart`.
void writeOrRaise(const Handle& file, std::string_view text, bool fromStart = false) {
  if (const int error = platform::writeAll(file, text, fromStart); error != 0) {
    if (error == platform::kTookNothing) raiseShortWrite();
    raiseEIO(error);
  }
}

// A file locked for writing for a scope.
class LockedForWriting {
 public:
  explicit LockedForWriting(const Handle& file) noexcept : file_(file) { platform::lockForWriting(file_); }
  LockedForWriting(const LockedForWriting&) = delete;
  LockedForWriting& operator=(const LockedForWriting&) = delete;
  ~LockedForWriting() { platform::unlock(file_); }

 private:
  const Handle& file_;
};

// Writes `size` bytes in place through `writeFromStart`, which puts them
// at the start of `file`. Two writers in place at once would interleave
// their bytes and cuts into a file that is neither badge: each waits for
// the file to itself first (while an interrupt still ends the wait), and
// holds it from the reservation to the final cut.
template <class WriteFromStart>
void writeInPlace(Handle& file, std::uint64_t size, bool sync, WriteFromStart writeFromStart) {
  {
    const LockedForWriting locked(file);
    const InterruptsHeld held;
    if (const int error = platform::reserve(file, size); error != 0) raiseEIO(error);
    writeFromStart();
    platform::cutTo(file, size);
    if (sync) {
      if (const int error = platform::flushData(file); error != 0) raiseEIO(error);
    }
  }
  closeOrRaise(file);
}

void writeInPlace(Handle& file, std::string_view text, bool sync) {
  writeInPlace(file, text.size(), sync, [&] { writeOrRaise(file, text, true); });
}

// Takes a streamed document into a scratch file: a failed write there only
// ends up in error() (the rest is dropped), so that the store can still
// make the document in memory instead; a failed rendering raises.
class ScratchSink final : public DocumentSink {
 public:
  explicit ScratchSink(const Handle& file) noexcept : file_(file) {}
  void write(std::string_view bytes) override {
    if (error_ != 0) return;
    error_ = platform::writeAll(file_, bytes);
    written_ += bytes.size();
  }
  int error() const noexcept { return error_; }
  std::uint64_t written() const noexcept { return written_; }

 private:
  const Handle& file_;
  int error_ = 0;
  std::uint64_t written_ = 0;
};

// One store of one document under one name, within a session.
class Storing {
 public:
  Storing(StoreSession& session, std::string_view path, const DocumentSource& document)
      : session_(session), path_(path), document_(document) {}

  void run() {
    const std::string name(path_);
    // The C calls would see only the part before the NUL byte.
    if (name.find('\0') != std::string::npos) raiseCannotOpenForWriting(path_, EINVAL);
    std::string folderName;
    Place place;
    if (!platform::splitName(name, folderName, place.base)) return refuseNonFile(name);
    int error = 0;
    StoreSession::OpenFolder* folder = session_.folder(folderName, error);
    if (folder == nullptr) raiseCannotOpenForWriting(path_, error);
    place.folder = &folder->folder;
    if (session_.manyBadges() && folder->lastWasNew && folder->renamesAsNew && document_.whole()) {
      const int outcome = storeAsNew(place, *folder);
      if (outcome == 0) return;
      // Whatever kept the name from being stored as new (mostly: it exists)
      // is likely to keep the next one too, until a name is new again.
      folder->lastWasNew = false;
      if (outcome == ENOTSUP) folder->renamesAsNew = false;
    }
    bool linked = false;
    Opened target = platform::openEntry(place, linked);
    if (target.error == ENOENT) {
      folder->lastWasNew = true;
      return linked ? storeThroughLink(place) : storeNew(place);
    }
    if (target.error != 0) raiseCannotOpenForWriting(path_, target.error);
    const FileFacts facts = platform::factsOf(target.file);
    if (!facts.regular) return writeDirectly(target.file);
    if (const int stream = session_.standardStreamOf(facts.id); stream != 0) return writeToStandard(stream);
    if (!linked) return storeExisting(&place, target.file, facts);
    Folder linkedFolder;
    Place linkedPlace{&linkedFolder, {}};
    const bool found = platform::placeOfLinked(target.file, linkedFolder, linkedPlace.base);
    storeExisting(found ? &linkedPlace : nullptr, target.file, facts);
  }

 private:
  // "sub/", "." or "..": a name that can only be a directory, unless the
  // kernel says why not ("file.txt/" is not a directory).
  [[noreturn]] void refuseNonFile(const std::string& name) {
    Opened opened = platform::openForWriting(name);
    raiseCannotOpenForWriting(path_, opened.error != 0 && opened.error != ENOENT ? opened.error : EISDIR);
  }

  // A name that is likely new, stored without first asking whether it
  // exists: an unnamed file, written, then given the name only if no entry
  // has it yet, which puts a single entry into the folder, complete from the
  // start; where there are no unnamed files, a temporary file renamed into
  // place only if the name is still free. 0 when stored; otherwise the errno
  // (EEXIST: the name exists) of a step that left nothing behind, and the
  // usual path, which looks first, stores the document or reports why not.
  int storeAsNew(const Place& place, StoreSession::OpenFolder& folder) {
    removeLeftovers(place, session_.pid());
    std::string storage;
    const std::string_view text = document_.text(storage);
    const InterruptsHeld held;
    if (folder.namesUnnamed) {
      Opened made = platform::createUnnamed(*place.folder, true);
      if (made.error == 0) {
        const int outcome = writeAndName(made.file, text, place);
        if (outcome != ENOTSUP) return outcome;
      } else if (made.error != ENOTSUP) {
        return made.error;
      }
      folder.namesUnnamed = false;
    }
    Temporary temp(place, session_.pid());
    if (const int error = temp.create(platform::kNewFilePermissions); error != 0) return error;
    if (const int error = writeFlushed(temp.file, text); error != 0) return error;
    if (const int error = temp.file.close(); error != 0) return error;
    if (const int error = platform::renameAsNew(place, temp.name()); error != 0) return error;
    temp.release();
    session_.entryChanged(*place.folder);
    return 0;
  }

  // `text` into `file`, flushed with sync; 0 or the errno.
  int writeFlushed(const Handle& file, std::string_view text) {
    if (const int error = platform::writeAll(file, text); error != 0) return error;
    return session_.sync() ? platform::flushData(file) : 0;
  }

  int writeAndName(Handle& file, std::string_view text, const Place& place) {
    if (const int error = writeFlushed(file, text); error != 0) return error;
    if (const int error = platform::nameAsNew(file, place); error != 0) return error;
    session_.entryChanged(*place.folder);
    // A close that fails after the name is given (no local file system
    // reports one) is still the store's failure to report.
    if (const int error = file.close(); error != 0) raiseEIO(error);
    return 0;
  }

  // The name is the regular file standard output or standard error is open
  // on (`-o /dev/stdout` with `> f`): renaming over it would leave the
  // caller's later output to an unlinked file, and writing it from its start
  // would cut what came before. The badge goes where that stream is, as
  // `-o -` would put it.
  void writeToStandard(int stream) {
    std::string storage;
    const WriteSignalsHeld held;
    const int error = platform::writeToStandard(stream, document_.text(storage), session_.sync());
    if (error == platform::kTookNothing) raiseShortWrite();
    if (error != 0) raiseEIO(error);
  }

  void writeDirectly(Handle& file) {
    std::string storage;
    const WriteSignalsHeld held;
    writeOrRaise(file, document_.text(storage));
    closeOrRaise(file);
  }

  // False when the file is to be written in place instead.
  bool replaceByRename(const Place& place, const Handle& old, const FileFacts& facts) {
    const InterruptsHeld held;
    Temporary temp(place, session_.pid());
    if (const int error = temp.create(facts.mode); error != 0) {
      if (refusesNewEntry(error)) return false;
      raiseCannotReplace(path_, error);
    }
    if (const int error = platform::keepIdentity(old, facts, temp.file); error != 0) {
      if (cannotKeepIdentity(error)) return false;
      raiseCannotReplace(path_, error);
    }
    writeFresh(temp.file, document_, path_, session_.sync());
    if (const int error = platform::renameOver(place, temp.name()); error != 0) {
      if (renameRefused(error)) return false;
      raiseCannotReplace(path_, error);
    }
    temp.release();
    session_.entryChanged(*place.folder);
    return true;
  }

  // `place`: where the file's entry is, or null when that is not certain.
  void storeExisting(const Place* place, Handle& file, const FileFacts& facts) {
    if (place != nullptr) {
      removeLeftovers(*place, session_.pid());
      // A second link would keep the old bytes under its other name.
      if (facts.links == 1 && replaceByRename(*place, file, facts)) return;
    }
    if (place != nullptr && !document_.whole() && writeInPlaceFromScratch(*place, file)) return;
    std::string storage;
    writeInPlace(file, document_.text(storage), session_.sync());
  }

  // A streamed document (an icon's) must be whole before a byte changes in
  // place, but need not be in memory: it is streamed into an unnamed file
  // beside the target, then copied in through a fixed buffer, so memory
  // stays the same whatever the icon's size. False when there is no room or
  // no such file there: the document is then made in memory.
  bool writeInPlaceFromScratch(const Place& place, Handle& file) {
    Opened scratch = platform::createUnnamed(*place.folder, false);
    if (scratch.error != 0) return false;
    ScratchSink sink(scratch.file);
    {
      const WriteSignalsHeld held;
      document_.writeTo(sink);
    }
    if (sink.error() != 0) return false;
    const std::uint64_t size = sink.written();
    writeInPlace(file, size, session_.sync(), [&] {
      if (const int error = platform::copyFromStart(scratch.file, file, size); error != 0) {
        if (error == platform::kTookNothing) raiseShortWrite();
        raiseEIO(error);
      }
    });
    return true;
  }

  void storeNew(const Place& place) {
    removeLeftovers(place, session_.pid());
    const InterruptsHeld held;
    Temporary temp(place, session_.pid());
    if (const int error = temp.create(platform::kNewFilePermissions); error != 0)
      raiseCannotOpenForWriting(path_, error);
    writeFresh(temp.file, document_, {}, session_.sync());
    if (const int error = platform::renameOver(place, temp.name()); error != 0)
      raiseCannotOpenForWriting(path_, error);
    temp.release();
    session_.entryChanged(*place.folder);
  }

  // A dangling link: the kernel creates the file it names (or refuses, as
  // protected_symlinks does for a link planted by another user), and a failed
  // write removes that file again, so nothing is left where nothing was.
  void storeThroughLink(const Place& link) {
    std::string storage;
    const std::string_view text = document_.text(storage);
    const InterruptsHeld held;
    Opened made = platform::createThroughLink(link);
    if (made.error != 0) raiseCannotOpenForWriting(path_, made.error);
    const FileFacts facts = platform::factsOf(made.file);
    if (!facts.regular) {
      writeOrRaise(made.file, text);
      return closeOrRaise(made.file);
    }
    Folder createdFolder;
    Place created{&createdFolder, {}};
    const bool found = platform::placeOfLinked(made.file, createdFolder, created.base);
    // Someone else made the file first: it is theirs to keep.
    if (facts.size != 0) {
      const WholeDocument whole(text);
      return Storing(session_, path_, whole).storeExisting(found ? &created : nullptr, made.file, facts);
    }
    try {
      writeInPlace(made.file, text, session_.sync());
    } catch (...) {
      made.file.close();
      if (found) platform::removeEntry(createdFolder, created.base);
      throw;
    }
    if (found) session_.entryChanged(createdFolder);
  }

  StoreSession& session_;
  std::string_view path_;
  const DocumentSource& document_;
};

}  // namespace

void WholeDocument::writeTo(DocumentSink& sink) const { sink.write(text_); }

StoreSession::StoreSession(bool sync, bool manyBadges)
    : sync_(sync), manyBadges_(manyBadges), pid_(platform::currentProcessId()) {
  // A single store masks the write signals where it writes, in the holds
  // it takes anyway; a run of stores, whose holds mask nothing, ignores them
  // once for all its badges.
  if (manyBadges_) {
    platform::ignoreWriteSignals();
    platform::beginCheapHolds();
  }
}

StoreSession::~StoreSession() {
  if (manyBadges_) {
    platform::endCheapHolds();
    platform::restoreWriteSignals();
  }
}

void StoreSession::store(std::string_view path, const DocumentSource& document) {
  Storing(*this, path, document).run();
}

StoreSession::OpenFolder* StoreSession::folder(const std::string& name, int& error) {
  auto found = folders_.find(name);
  if (found != folders_.end()) return &found->second;
  OpenFolder opened;
  error = platform::openFolder(name, opened.folder);
  if (error != 0) return nullptr;
  return &folders_.emplace(name, std::move(opened)).first->second;
}

void StoreSession::entryChanged(const platform::Folder& folder) {
  if (!sync_) return;
  for (auto& [name, open] : folders_) {
    if (&open.folder == &folder) {
      open.toFlush = true;
      return;
    }
  }
  if (const int error = platform::flushFolder(folder); error != 0)
    raiseNamed("cannot sync folder", folder.name, "", error);
}

int StoreSession::standardStreamOf(const platform::FileId& id) {
  if (!standardLooked_) {
    for (int i = 0; i < 2; ++i) standardIsFile_[i] = platform::standardFileId(i + 1, standardIds_[i]);
    standardLooked_ = true;
  }
  for (int i = 0; i < 2; ++i) {
    if (standardIsFile_[i] && standardIds_[i] == id) return i + 1;
  }
  return 0;
}

void StoreSession::finish() {
  for (auto& [name, open] : folders_) {
    if (!open.toFlush) continue;
    if (const int error = platform::flushFolder(open.folder); error != 0)
      raiseNamed("cannot sync folder", open.folder.name, "", error);
    open.toFlush = false;
  }
}

void storeFile(std::string_view path, std::string_view text) { storeFile(path, WholeDocument(text)); }

void storeFile(std::string_view path, const DocumentSource& document) {
  StoreSession session(false, false);
  session.store(path, document);
}

}  // namespace emblemwright::internal
