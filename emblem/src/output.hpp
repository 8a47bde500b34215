// Rendering a resolved badge and storing it where it was asked for, and
// the words a person reads when that fails.
#pragma once

#include <string>

#include "emblemwright/failure/failure.hpp"
#include "request.hpp"

namespace emblem {

// Renders `badge` and writes it to standard output when `output` is "-",
// straight into `output` when it is a FIFO (failing at once with ENXIO when
// nobody reads it, so that a batch never stalls on one), and otherwise
// stores it in the file through the library's store, so that a failure
// leaves an existing file as it was. Raises the library's failures; an
// IOError always names its file (the icon or the output) in file(), and in
// its message for a read or write of a file already open.
void emit(const ResolvedBadge& badge, const std::string& output);

// A failure in one line for a person: "cannot open icon `x.png`: No such
// file or directory". Echoed names come as given; the caller makes the
// line printable.
std::string personMessage(const failure::Failure& failure);

}  // namespace emblem
