// The two I/O failure forms.
#include "io_failure.hpp"

#include <cstring>
#include <string>

#include "emblemwright/failure/failure.hpp"

namespace emblemwright::internal {

void raiseEIO(int errorNumber) {
  std::string message = "errno: ";
  message += std::to_string(errorNumber);
  message += " `";
  message += std::strerror(errorNumber);
  message += '`';
  throw frame::IOError(std::move(message), FRAME_SITE("raiseEIO"));
}

void raiseShortWrite() {
  throw frame::IOError("cannot write to stream", FRAME_SITE("fsWriteData"));
}

}  // namespace emblemwright::internal
