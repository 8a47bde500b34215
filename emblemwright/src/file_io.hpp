// The file system as the renderer needs it: a thin layer, one implementation
// per platform (file_io_posix.cpp, file_io_win32.cpp, chosen by CMake), that
// only opens, reads, writes, renames and reads attributes. What to do with
// those steps when saving a badge is decided once, in store_policy.cpp.
// Paths are UTF-8 byte strings used unchanged; nothing translates line ends.
//
// Calls that only move bytes raise IOError "errno: N `text`" themselves.
// Calls whose failure the store judges (may it rename? must it give up?)
// return the errno instead, 0 meaning success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emblemwright/sink.hpp"  // DocumentSink

namespace emblemwright::internal {

// The raw bytes of a file, in a buffer that is never zero-filled first: a
// large icon is written once by the read and read once by the encoder.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const noexcept { return {data.get(), size}; }
};

// Doubles a full read buffer of `capacity` bytes, keeping what it holds:
// pipes and devices, whose size is not known up front, grow this way.
inline void growIfFull(FileBytes& bytes, std::size_t& capacity) {
  if (bytes.size < capacity) return;
  const std::size_t grown = capacity * 2;
  auto larger = std::make_unique_for_overwrite<char[]>(grown);
  std::memcpy(larger.get(), bytes.data.get(), bytes.size);
  bytes.data = std::move(larger);
  capacity = grown;
}

// Stores `text` as the whole content of `path` (store_policy.cpp). The name
// is opened as given, so the kernel's checks on links, permissions and
// files planted in shared folders apply; an existing file keeps its owner,
// group, mode, extended attributes and hard links, and no failure or
// interrupt leaves a partial, empty or temporary file behind.
// Raises IOError (raiseEIO): "cannot open `PATH` for writing: errno: N
// `text`" when the name cannot be opened or created, "cannot replace `PATH`:
// ..." when a replacement fails for another reason, "errno: N `text`" for a
// failed write, reservation or close, and "cannot write to stream"
// (fsWriteData) for a write that took fewer bytes without an error.
void storeFile(std::string_view path, std::string_view text);

// A document as the store takes it: handed over in order, where it goes
// into a temporary file that a failure removes, or whole, where the store
// writes in place and must have every byte before it changes one.
class DocumentSource {
 public:
  // The document, in order, to `sink`; may raise after some bytes. Called
  // at most once per store.
  virtual void writeTo(DocumentSink& sink) const = 0;
  // The whole document, in `storage` or wherever the source holds it;
  // raises what writeTo raises, before anything is written.
  virtual std::string_view text(std::string& storage) const = 0;
  // True when the document is at hand whole: text() costs nothing, and
  // writeTo may be called more than once.
  virtual bool whole() const noexcept { return false; }

 protected:
  DocumentSource() = default;
  DocumentSource(const DocumentSource&) = default;
  DocumentSource& operator=(const DocumentSource&) = default;
  ~DocumentSource() = default;
};

// A document given as a whole.
class WholeDocument final : public DocumentSource {
 public:
  explicit WholeDocument(std::string_view text) noexcept : text_(text) {}
  void writeTo(DocumentSink& sink) const override;
  std::string_view text(std::string&) const override { return text_; }
  bool whole() const noexcept override { return true; }

 private:
  std::string_view text_;
};

// The same as storeFile(path, text), for a document made while it is
// written: a held interrupt ends a streamed write between two pieces,
// raising IOError "errno: EINTR" once the temporary file is gone, if the
// signal's delivery did not end the process.
void storeFile(std::string_view path, const DocumentSource& document);

class StoreSession;

namespace platform {

// An open file or directory, closed when dropped. The native value is a
// descriptor on POSIX and a HANDLE on Windows; -1 is "none" on both.
class Handle {
 public:
  Handle() noexcept = default;
  explicit Handle(std::intptr_t native) noexcept : native_(native) {}
  Handle(Handle&& other) noexcept : native_(std::exchange(other.native_, -1)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      discard();
      native_ = std::exchange(other.native_, -1);
    }
    return *this;
  }
  ~Handle() { discard(); }
  bool valid() const noexcept { return native_ != -1; }
  std::intptr_t native() const noexcept { return native_; }
  // Gives the native value up without closing it: for one only borrowed.
  std::intptr_t release() noexcept { return std::exchange(native_, -1); }
  // Closes now and returns the errno of a failed close, 0 otherwise: a full
  // disk or a failed network write may only show up here.
  int close() noexcept;

 private:
  void discard() noexcept {
    if (valid()) close();
  }
  std::intptr_t native_ = -1;
};

struct Opened {
  Handle file;
  int error = 0;
};

// Which file a handle is open on: equal for two handles on the same file.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileFacts {
  bool regular = false;  // else a device, FIFO or console: written directly
  std::uint64_t links = 0;
  std::uint64_t size = 0;
  FileId id;
  // POSIX only: what a file replacing this one is given.
  std::uint64_t owner = 0, group = 0;
  std::uint32_t mode = 0;
};

// The folder a name's last component is in, opened once so that the names
// in it are opened and created relative to it: on POSIX a descriptor that
// long paths cannot break, on Windows the folder's name as a prefix.
struct Folder {
  Handle directory;  // POSIX only
  // As given to openFolder; on Windows the prefix of every name in it, ""
  // or ending in a separator.
  std::string name;
  // Tells this folder apart from every other one for as long as the process
  // runs (device and inode on POSIX; the name as given on Windows, where two
  // spellings of one folder merely count as two).
  std::string identity;
  bool sticky = false;      // POSIX: entries only their owners may remove
  std::uint64_t owner = 0;  // POSIX: the folder's owner
};

// Where an entry is: its folder and its name there.
struct Place {
  const Folder* folder = nullptr;
  std::string base;
};

// `name` split lexically into the folder part and the last component, as
// the platform reads names: "a/b.svg" is "a" and "b.svg"; "b.svg" is the
// current folder and "b.svg". False when the last component cannot name a
// file ("sub/", "." or "..").
bool splitName(const std::string& name, std::string& folder, std::string& base);
// Opens the folder part given by splitName; 0 or the errno.
int openFolder(const std::string& name, Folder& folder);

// `name` opened for reading; a directory gives EISDIR.
Opened openForReading(const std::string& name);
// Every byte from `file` to its end; works for pipes and devices too.
FileBytes readAll(const Handle& file);
// The same through `buffer`, so that memory does not grow with the file:
// every piece handed to `sink` fills the whole buffer except the last, which
// may be shorter or empty and is always handed.
// @pre !buffer.empty()
void readInPieces(const Handle& file, std::span<char> buffer, DocumentSink& sink);

// One read of at most buffer.size() bytes from `file` into `buffer`: the
// count read, 0 at the end. A bounded reader asks for no more than it may
// take.
std::size_t readSome(const Handle& file, std::span<char> buffer);

// `name` opened for writing as given, neither created nor truncated: only
// for names splitName refuses, whose error it gives.
Opened openForWriting(const std::string& name);
// The entry `place` opened for writing as a shell's `>` opens it, without
// creating or cutting it: ENOENT when there is none. `linked` tells whether
// the entry is a symbolic link (a reparse point on Windows); the file is then
// the one it names, opened through the kernel, and ENOENT means that it names
// nothing.
Opened openEntry(const Place& place, bool& linked);
// Creates the file that the dangling link `place` names, through the kernel.
Opened createThroughLink(const Place& place);
FileFacts factsOf(const Handle& file);
// The entry of a file opened through a link: its folder and its name there,
// found from the handle. False when that is not certain.
bool placeOfLinked(const Handle& file, Folder& folder, std::string& base);

// A file in `folder` with no name, gone when it is closed or the process
// ends unless it is given one. `forNewName`: for writing, with the usual
// permissions of a new file, to be named by nameAsNew; else for reading and
// writing, owner-only and never to be named: room on the same disk for a
// document that must be whole before it is written in place. ENOTSUP
// (Windows, and file systems without unnamed files) or the errno when there
// is none.
Opened createUnnamed(const Folder& folder, bool forNewName);
// Gives the unnamed `file` the name `place.base` where no entry has it yet:
// 0, EEXIST when one does (a link or a directory included), ENOTSUP when
// the file cannot be named so here, or the errno.
int nameAsNew(const Handle& file, const Place& place);
// Copies the first `size` bytes of `from` to the start of `to`, through a
// buffer of fixed size; 0, the errno, or kTookNothing.
int copyFromStart(const Handle& from, const Handle& to, std::uint64_t size);

// Makes `name` in `folder`, failing when it exists, with the permission
// bits `permissions` less the umask (or as a default ACL gives them):
// kNewFilePermissions for a file that is to be new, and for one that is to
// replace a file that file's own, so that it is never open to anyone the old
// one was not, before keepIdentity gives it exactly the old mode. Windows
// takes no permission bits.
constexpr std::uint32_t kNewFilePermissions = 0666;
Opened createTemporary(const Folder& folder, const std::string& name, std::uint32_t permissions);
// Gives `to` the owner, group, mode and extended attributes of `from`,
// whose facts are `fromFacts` (the hidden and similar flags on Windows); 0
// or the errno.
int keepIdentity(const Handle& from, const FileFacts& fromFacts, const Handle& to);
// Renames `from` in `place`'s folder to `place.base`, replacing it.
int renameOver(const Place& place, const std::string& from);
// The same where `place.base` does not exist: EEXIST when it does (a link
// or a directory included), ENOTSUP when the file system cannot tell.
int renameAsNew(const Place& place, const std::string& from);
void removeEntry(const Folder& folder, const std::string& name) noexcept;
// Names of the regular files in `folder` that start with `prefix`.
std::vector<std::string> entriesStartingWith(const Folder& folder, const std::string& prefix);

std::uint64_t currentProcessId() noexcept;
// False only when no process `pid` exists (one of another user counts).
bool processExists(std::uint64_t pid) noexcept;

// Makes sure `size` bytes fit in `file` before one of them changes: the file
// size limit and the free room; 0 or the errno (EFBIG, ENOSPC, EDQUOT).
int reserve(const Handle& file, std::uint64_t size);
// What writeAll returns when the file took no byte without an error.
constexpr int kTookNothing = -1;
// Writes all of `text` at the position of `file`, from its start when
// `fromStart`; 0, the errno, or kTookNothing.
int writeAll(const Handle& file, std::string_view text, bool fromStart = false);
// Cuts `file` to `size` bytes.
void cutTo(const Handle& file, std::uint64_t size);
// Waits until this handle alone holds the whole of `file` for writing, so
// that a second writer in place waits for the first to finish; the lock is
// held until unlock or close. A file system without locks is written
// unlocked.
void lockForWriting(const Handle& file) noexcept;
void unlock(const Handle& file) noexcept;

// The file standard output (stream 1) or standard error (2) is open on,
// when that is a regular file; false otherwise.
bool standardFileId(int stream, FileId& id);
// Writes all of `text` to standard output (1) or error (2), where its
// writer's position is, and with `sync` flushes it; 0, the errno, or
// kTookNothing.
int writeToStandard(int stream, std::string_view text, bool sync);

// Holds Ctrl-C and termination signals while a file is incomplete; a held
// one is delivered on the outermost release. Nests. Outside a run of stores
// the hold is a signal mask, which also keeps a write past the file size
// limit or into a pipe nobody reads from ending the process: it fails with
// EFBIG or EPIPE, and its signal is taken back at the release.
void holdInterrupts() noexcept;
void releaseInterrupts() noexcept;
// True when an interrupt is being held that the outermost release will
// deliver: a long write can give up instead of finishing first.
bool interruptPending() noexcept;
// For many stores in a row (a Store): holds then cost no system call.
// Instead of masking the interrupts at every hold, a handler is installed
// once that only notes an interrupt while one is held and otherwise passes
// it on at once to what was installed before it (a handler, or the default
// action that ends the process). Nests; the last end puts back what was
// there. Windows holds without system calls anyway: nothing to do.
void beginCheapHolds() noexcept;
void endCheapHolds() noexcept;
// A write past the file size limit or into a pipe nobody reads fails with
// EFBIG or EPIPE instead of ending the process, for a write outside any
// interrupt hold: masked for the while, two system calls where it is used,
// none where the write signals are ignored or held already. Nests.
void holdWriteSignals() noexcept;
void releaseWriteSignals() noexcept;
// The same for as long as a run of stores lasts: ignored once. Nests.
void ignoreWriteSignals() noexcept;
void restoreWriteSignals() noexcept;

// Flushes what was written to `file` to the disk (its data, and the size
// and whatever else reading it back needs); 0 or the errno.
int flushData(const Handle& file);
// Flushes `folder`'s entries to the disk, so that a rename into it
// survives a power loss; 0 or the errno. Windows: nothing to do, 0.
int flushFolder(const Folder& folder);

}  // namespace platform

// What a run of stores shares (emblemwright::Store, and each write on its
// own): for a Store the write signals ignored while it lives, the process id
// that names temporary files, the folders opened so far, and, with `sync`,
// the folders still to be flushed. One thread at a time.
class StoreSession {
 public:
  StoreSession(bool sync, bool manyBadges);
  StoreSession(const StoreSession&) = delete;
  StoreSession& operator=(const StoreSession&) = delete;
  ~StoreSession();

  // storeFile(path, document) within this session.
  void store(std::string_view path, const DocumentSource& document);
  // Flushes the folders renamed into since the last finish (with sync);
  // raises IOError "cannot sync folder `FOLDER`: errno: N `text`" for the
  // first that fails, the rest staying to be flushed.
  void finish();

  // For the policy (store_policy.cpp).
  struct OpenFolder {
    platform::Folder folder;
    bool toFlush = false;
    // Whether the last name stored here was new: a batch writing fresh
    // files tries each name as new first, one replacing files does not.
    bool lastWasNew = true;
    bool renamesAsNew = true;  // the file system can rename only if new
    bool namesUnnamed = true;  // it can make unnamed files and name them
  };
  bool sync() const noexcept { return sync_; }
  bool manyBadges() const noexcept { return manyBadges_; }
  std::uint64_t pid() const noexcept { return pid_; }
  // The folder `name` (as splitName gives it), opened on first use; null
  // and the errno in `error` when it cannot be, in which case it is tried
  // again the next time.
  OpenFolder* folder(const std::string& name, int& error);
  // After an entry was created or renamed in `folder`: with sync, a folder
  // of this session is flushed at finish, any other one at once.
  void entryChanged(const platform::Folder& folder);
  // 1 or 2 when `id` is the regular file standard output or standard error
  // is open on (looked at once per session), else 0.
  int standardStreamOf(const platform::FileId& id);

 private:
  bool sync_;
  bool manyBadges_;
  std::uint64_t pid_;
  std::map<std::string, OpenFolder> folders_;
  bool standardLooked_ = false;
  bool standardIsFile_[2] = {false, false};
  platform::FileId standardIds_[2];
};

}  // namespace emblemwright::internal
