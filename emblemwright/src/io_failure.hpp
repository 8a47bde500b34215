// The I/O failures of icon reading and badge writing, built in one place so
// their messages cannot drift apart.
#pragma once

namespace emblemwright::internal {

// IOError "errno: N `text`" with the C library's text for `errorNumber`
// (procname "raiseEIO").
[[noreturn]] void raiseEIO(int errorNumber);

// IOError "cannot write to stream" (procname "fsWriteData"): the file took
// fewer bytes than it was given without reporting an error.
[[noreturn]] void raiseShortWrite();

}  // namespace emblemwright::internal
