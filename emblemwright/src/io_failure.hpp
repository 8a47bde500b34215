// The I/O failures of icon reading and badge writing, built in one place so
// their messages cannot drift apart.
#pragma once

#include <string_view>

namespace emblemwright::internal {

// IOError "errno: N `text`" with the C library's text for `errorNumber`
// (procname "raiseEIO").
[[noreturn]] void raiseEIO(int errorNumber);

// IOError "`what` `PATH``after`: errno: N `text`" (procname "raiseEIO"),
// naming the file as the caller gave it, so that a user can tell an icon's
// failure from the output's; the IOError carries the parts as well. `what`
// and `after` must be string literals:
//   raiseNamed("cannot open icon", "i.png", "", 2)
//   gives "cannot open icon `i.png`: errno: 2 `No such file or directory`".
[[noreturn]] void raiseNamed(std::string_view what, std::string_view path, std::string_view after,
                             int errorNumber);

// The named forms used by the icon reader and the store.
[[noreturn]] inline void raiseCannotOpenIcon(std::string_view path, int errorNumber) {
  raiseNamed("cannot open icon", path, "", errorNumber);
}
[[noreturn]] inline void raiseCannotOpenForWriting(std::string_view path, int errorNumber) {
  raiseNamed("cannot open", path, " for writing", errorNumber);
}
[[noreturn]] inline void raiseCannotReplace(std::string_view path, int errorNumber) {
  raiseNamed("cannot replace", path, "", errorNumber);
}

// IOError "cannot write to stream" (procname "fsWriteData"): the file took
// fewer bytes than it was given without reporting an error.
[[noreturn]] void raiseShortWrite();

}  // namespace emblemwright::internal
