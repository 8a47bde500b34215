// Helpers shared by the fault, soak and memcheck tests: reading a failure
// report, the exact I/O failure texts, comparing large files, and running a
// program as an unprivileged user when the tests run as root.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "files.hpp"
#include "report.hpp"
#include "run_program.hpp"

namespace faults {

using testsupport::Report;
using testsupport::splitReport;

// What a badge file held before a run, so that a kept file is told apart.
inline const std::string kPrevious = "<svg>the badge from the last run</svg>";

// Status 1, nothing on standard output, and the report of a failure raised
// by `procname` whose second line is `message` (type included).
void expectReport(const testsupport::RunResult& run, const std::string& procname, const std::string& message);
// Status 0 and nothing printed.
void expectSuccess(const testsupport::RunResult& run);

// Bytes that differ at every offset, so a shifted or cut copy is seen.
std::string patternBytes(std::size_t size, unsigned seed);
// A file of `size` zero bytes that takes no room on disk.
void makeSparseFile(const std::string& path, off_t size);

// A large sparse icon, the document badge_cli makes of it, and how long
// that takes here: signals are sent at fractions of that time.
class LargeIcon {
 public:
  explicit LargeIcon(off_t size);
  const std::string& path() const noexcept { return path_; }
  const std::string& reference() const noexcept { return reference_; }
  std::chrono::milliseconds after(double fraction) const;

 private:
  testsupport::TempDir dir_;
  std::string path_, reference_;
  std::chrono::steady_clock::duration duration_{};
};

// "errno: N `text`" as the programs print it for `errorNumber`.
std::string errnoMessage(int errorNumber);

// True when both files exist and hold the same bytes; reads in chunks, so
// files of hundreds of megabytes are fine.
bool sameBytes(const std::string& a, const std::string& b);

// Runs programs as a user that file permissions apply to. When the tests
// run as root that is `nobody` through setpriv; otherwise the current user.
class Unprivileged {
 public:
  Unprivileged();
  // Empty when usable; otherwise why not (for GTEST_SKIP).
  const std::string& unusable() const noexcept { return unusable_; }
  // Gives `path` to that user, so that only its mode bits decide.
  void own(const std::string& path) const;
  testsupport::RunResult run(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workingDir) const;

 private:
  std::vector<std::string> prefix_;  // setpriv and its options, or nothing
  std::string unusable_;
};

// True when the programs were built with AddressSanitizer, which reserves
// terabytes of address space and cannot run under valgrind.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace faults
