// Rendering a resolved badge and storing it where it was asked for, and
// the words a person reads when that fails.
#pragma once

#include <map>
#include <set>
#include <string>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/store.hpp"
#include "request.hpp"

namespace emblem {

// Renders `badge` and writes it to standard output when `output` is "-",
// straight into `output` when it is a FIFO (failing at once with ENXIO when
// nobody reads it, so that a batch never stalls on one), and otherwise
// stores it in the file through the library's store, so that a failure
// leaves an existing file as it was, flushed to the disk when the badge asks
// for sync. Raises the library's failures; an IOError always names its file
// (the icon or the output) in file(), and in its message for a read or
// write of a file already open.
void emit(const ResolvedBadge& badge, const std::string& output);
// Which outputs of a batch may be FIFOs: each folder's FIFOs are listed the
// first time a badge goes there, so that a badge costs no look of its own
// (a FIFO made in a folder after that is not seen).
class FifoOutputs {
 public:
  bool mayBeFifo(const std::string& output);

 private:
  std::map<std::string, std::set<std::string>, std::less<>> byFolder_;
};

// The same, storing a file through `store`, which a batch keeps for all its
// badges, and looking for FIFOs through `fifos`.
void emit(const ResolvedBadge& badge, const std::string& output, emblemwright::Store& store,
          FifoOutputs& fifos);

// A failure in one line for a person: "cannot open icon `x.png`: No such
// file or directory". Echoed names come as given; the caller makes the
// line printable.
std::string personMessage(const failure::Failure& failure);

}  // namespace emblem
