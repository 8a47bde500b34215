// The program frame shared by badge_cli and the sample programs: start-up,
// one run of the main body, and the exit status.
//
//   int main(int argc, char** argv) { return frame::run(argc, argv, body); }
//
// Success prints nothing and returns 0. A failure that reaches the frame is
// reported on standard error in one write and gives status 1; so does a
// signal, with its fixed message. Nothing here knows about badges.
#pragma once

#include <string>
#include <string_view>

#include "emblemwright/failure/export.hpp"
#include "emblemwright/failure/failure.hpp"

namespace frame {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

// A program's main body; it receives the process arguments untouched.
using Body = void (*)(int argc, char** argv);

// Starts up (signal handlers; on Windows, binary standard streams and UTF-8
// console code pages), runs `body` once and returns the exit status.
FRAME_API int run(int argc, char** argv, Body body) noexcept;

// Who answers the signals a person sends to stop a program.
enum class Interrupts : unsigned char {
  reported,    // SIGINT prints its fixed message and exits 1 (what run() does)
  leftToBody,  // SIGINT and SIGTERM keep their default until the body takes them (a service drains)
};

// run() with the interrupts handled as `interrupts` says; everything else
// (the other signals, the console, the report of a failure) is the same.
FRAME_API int run(int argc, char** argv, Body body, Interrupts interrupts) noexcept;

// The uncaught-failure report for `failure`, exactly as it is written to
// standard error: the raise-site line and the "Error: unhandled exception:"
// line, never more than 1999 bytes.
FRAME_API std::string formatReport(const failure::Failure& failure);

// The same, from its parts; a null `site` stands for an empty trace, which
// leaves out the raise-site line.
FRAME_API std::string formatReport(std::string_view name, std::string_view message, const failure::RaiseSite* site);

// Writes `text` to standard error in one write. Async-signal-safe.
FRAME_API void showErrorMessage(std::string_view text) noexcept;

}  // namespace frame
