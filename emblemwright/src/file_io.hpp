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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emblemwright {
class DocumentSink;
}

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

// Receives a file's bytes piece by piece.
class PieceSink {
 public:
  virtual void take(std::string_view piece) = 0;

 protected:
  PieceSink() = default;
  PieceSink(const PieceSink&) = default;
  PieceSink& operator=(const PieceSink&) = default;
  ~PieceSink() = default;
};

// Stores `text` as the whole content of `path` (store_policy.cpp). The name
// is opened as given, so the kernel's checks on links and permissions
// apply; an existing file keeps its owner, group, mode, extended attributes
// and hard links, and no failure or interrupt leaves a partial, empty or
// temporary file behind.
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

 protected:
  DocumentSource() = default;
  DocumentSource(const DocumentSource&) = default;
  DocumentSource& operator=(const DocumentSource&) = default;
  ~DocumentSource() = default;
};

// The same as storeFile(path, text), for a document made while it is
// written: a held interrupt ends a streamed write between two pieces,
// raising IOError "errno: EINTR" once the temporary file is gone, if the
// signal's delivery did not end the process.
void storeFile(std::string_view path, const DocumentSource& document);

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

struct FileFacts {
  bool regular = false;  // else a device, FIFO or console: written directly
  std::uint64_t links = 0;
  std::uint64_t size = 0;
};

// Where a file's directory entry is: the directory (opened on POSIX, by
// name on Windows) and the entry's name in it.
struct Place {
  Handle directory;
  std::string directoryName;  // Windows: ends in a separator, or is empty
  std::string base;
};

// `name` opened for reading; a directory gives EISDIR.
Opened openForReading(const std::string& name);
// Every byte from `file` to its end; works for pipes and devices too.
FileBytes readAll(const Handle& file);
// The same through `buffer`, so that memory does not grow with the file:
// every piece handed to `sink` fills the whole buffer except the last, which
// may be shorter or empty and is always handed.
// @pre !buffer.empty()
void readInPieces(const Handle& file, std::span<char> buffer, PieceSink& sink);

// One read of at most buffer.size() bytes from `file` into `buffer`: the
// count read, 0 at the end. A bounded reader asks for no more than it may
// take.
std::size_t readSome(const Handle& file, std::span<char> buffer);

// `name` opened for writing as given, links followed by the kernel, neither
// created nor truncated.
Opened openForWriting(const std::string& name);
// Opens `name` for writing, creating the file a dangling link names.
Opened createThrough(const std::string& name);
// True when `name` itself is a symbolic link (a reparse point on Windows).
bool isLink(const std::string& name);
FileFacts factsOf(const Handle& file);

// The entry of the open `file`, reached by `name`: the name's own directory
// when its last component is that very file, else the directory of the file
// a link resolved to, found from the handle. False when neither is certain.
bool placeOf(const std::string& name, const Handle& file, Place& place);
// The directory a new file `name` goes into; 0 or the errno.
int placeForNew(const std::string& name, Place& place);

// Makes `name` in `place`'s directory, failing when it exists. `forNewName`:
// the usual permissions (0666 less the umask, default ACLs), else owner-only
// until keepIdentity gives it those of the file it replaces.
Opened createTemporary(const Place& place, const std::string& name, bool forNewName);
// Gives `to` the owner, group, mode and extended attributes of `from`
// (the hidden and similar flags on Windows); 0 or the errno.
int keepIdentity(const Handle& from, const Handle& to);
// Renames `from` in `place`'s directory to `place.base`, replacing it.
int renameOver(const Place& place, const std::string& from);
void removeEntry(const Place& place, const std::string& name) noexcept;
// Names of the regular files in `place`'s directory that start with `prefix`.
std::vector<std::string> entriesStartingWith(const Place& place, const std::string& prefix);
// Tells `place`'s directory apart from every other one for as long as the
// process runs (device and inode on POSIX; the name as given on Windows,
// where two spellings of one directory merely count as two).
std::string directoryIdentity(const Place& place);

std::uint64_t currentProcessId() noexcept;
// False only when no process `pid` exists (one of another user counts).
bool processExists(std::uint64_t pid) noexcept;

// Makes sure `size` bytes fit in `file` before one of them changes: the file
// size limit and the free room; 0 or the errno (EFBIG, ENOSPC, EDQUOT).
int reserve(const Handle& file, std::uint64_t size);
// Writes all of `text` at the position of `file`, from its start when
// `fromStart`.
void writeAll(const Handle& file, std::string_view text, bool fromStart = false);
// Cuts `file` to `size` bytes.
void cutTo(const Handle& file, std::uint64_t size);

// Holds Ctrl-C and termination signals while a file is incomplete; a held
// one is delivered on the outermost release. Nests.
void holdInterrupts() noexcept;
void releaseInterrupts() noexcept;
// True when an interrupt is being held that the outermost release will
// deliver: a long write can give up instead of finishing first.
bool interruptPending() noexcept;
// A write past the file size limit or into a pipe nobody reads fails with
// EFBIG or EPIPE instead of ending the process. Nests.
void ignoreWriteSignals() noexcept;
void restoreWriteSignals() noexcept;

}  // namespace platform
}  // namespace emblemwright::internal
