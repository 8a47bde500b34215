// Typed failures: the one way anything in emblemwright reports a problem.
//
// Library code raises one of these and never prints, exits or catches; the
// program frame catches it at the top and turns it into the two-line report.
// A failure carries its type name, a message and the single site that raised
// it. The procname of the site is printed text chosen by the raiser, not the
// C++ function's name.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "emblemwright/failure/export.hpp"

namespace failure {

// Where a failure was raised: the printed operation name, the source line
// (0 or less means "no line") and the bare source file name.
struct RaiseSite {
  std::string_view procname;
  std::int64_t line = 0;
  std::string_view filename;
};

// The file-name part of a path such as __FILE__, without its directories.
constexpr std::string_view bareFileName(std::string_view path) noexcept {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
static_assert(bareFileName("a/b\\c.cpp") == "c.cpp");
static_assert(bareFileName("c.cpp") == "c.cpp");

// The base of every failure. `name()` is the type name shown in the report
// ("ValueError", ...), `message()` the message (may be empty).
class FRAME_VISIBLE Failure : public std::exception {
 public:
  Failure(std::string_view name, std::string message, RaiseSite site)
      : name_(name), message_(std::move(message)), site_(site) {}

  std::string_view name() const noexcept { return name_; }
  const std::string& message() const noexcept { return message_; }
  const RaiseSite& site() const noexcept { return site_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string_view name_;  // always a string literal
  std::string message_;
  RaiseSite site_;
};

#define FRAME_DECLARE_FAILURE(Type)                                                         \
  class FRAME_VISIBLE Type : public Failure {                                               \
   public:                                                                                  \
    Type(std::string message, RaiseSite site) : Failure(#Type, std::move(message), site) {} \
  }

// A text that is not a valid number, or a number out of range.
FRAME_DECLARE_FAILURE(ValueError);
// Checked integer arithmetic left the signed 64-bit range.
FRAME_DECLARE_FAILURE(OverflowError);
// An index outside a list (a guard against misuse by the system's own code).
FRAME_DECLARE_FAILURE(IndexError);
// A node field read on a node of the wrong kind (a misuse guard as well).
FRAME_DECLARE_FAILURE(FieldError);

#undef FRAME_DECLARE_FAILURE

// The file an I/O failure was about, for a front end that words failures
// for its own reader: "cannot open icon `x.png`: No such file or directory"
// is action, path in backquotes, after, and the C library's text for the
// failure's errno.
struct NamedFile {
  std::string_view action;  // "cannot open icon", "cannot replace"; always a string literal
  std::string path;         // as the caller gave it
  std::string_view after;   // " for writing", or empty; always a string literal
};

// A file could not be opened, read or written. The message is the whole
// text of the report; errorNumber() and file() give its parts.
class FRAME_VISIBLE IOError : public Failure {
 public:
  IOError(std::string message, RaiseSite site, int errorNumber = 0)
      : Failure("IOError", std::move(message), site), errorNumber_(errorNumber) {}
  IOError(std::string message, RaiseSite site, int errorNumber, NamedFile file)
      : Failure("IOError", std::move(message), site), errorNumber_(errorNumber), file_(std::move(file)) {}

  // The C library's errno; 0 when there was none (a short write).
  int errorNumber() const noexcept { return errorNumber_; }
  // The file the failure names, or nothing when its message names none (a
  // read or write of a file already open).
  const std::optional<NamedFile>& file() const noexcept { return file_; }

 private:
  int errorNumber_;
  std::optional<NamedFile> file_;
};

}  // namespace failure

// The raise site of the current source line, with the given printed
// operation name: `throw failure::ValueError(msg, FAILURE_SITE("parseInt"));`
#define FAILURE_SITE(procname) (::failure::RaiseSite{(procname), __LINE__, ::failure::bareFileName(__FILE__)})
