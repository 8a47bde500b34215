// The I/O failure forms.
#include "io_failure.hpp"

#include <cstring>
#include <string>

#include "emblemwright/failure/failure.hpp"

namespace emblemwright::internal {
namespace {

// Builds the messages and exceptions for failed input and output; each raise function ends by
// throwing. raiseNamed puts the file's name in front of the same errno text that raiseEIO gives
// alone.
void appendErrno(std::string& message, int errorNumber) {
  message += "errno: ";
  message += std::to_string(errorNumber);
  message += " `";
  message += std::strerror(errorNumber);
  message += '`';
}

}  // namespace

void raiseEIO(int errorNumber) {
  std::string message;
  appendErrno(message, errorNumber);
  throw failure::IOError(std::move(message), FAILURE_SITE("raiseEIO"), errorNumber);
}

void raiseNamed(std::string_view what, std::string_view path, std::string_view after, int errorNumber) {
  std::string message = std::string(what) + " `";
  message += path;
  message += '`';
  message += after;
  message += ": ";
  appendErrno(message, errorNumber);
  // The path is copied into a string of its own, since the caller's may be gone when the exception
  // is caught.
  failure::NamedFile file{what, std::string(path), after};
  throw failure::IOError(std::move(message), FAILURE_SITE("raiseEIO"), errorNumber, std::move(file));
}

void raiseShortWrite() { throw failure::IOError("cannot write to stream", FAILURE_SITE("fsWriteData")); }

}  // namespace emblemwright::internal
