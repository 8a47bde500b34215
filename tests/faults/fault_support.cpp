// Helpers of the fault, soak and memcheck tests.
#include "fault_support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace faults {
namespace {

// Judges what a finished program printed, builds large inputs and compares large outputs.
// Unprivileged decides once, in its constructor, whether programs go through setpriv; run and own
// then follow that choice by looking at prefix_. LargeIcon times its reference run when
// constructed, and after scales that time. The id here has to equal the one in the setpriv
// options, or own would give files to a different user.
constexpr uid_t kNobody = 65534;

}  // namespace

void expectReport(const testsupport::RunResult& run, const std::string& procname,
                  const std::string& message) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const Report report = splitReport(run.err);
  EXPECT_EQ(report.procname, procname) << run.err;
  EXPECT_EQ(report.rest, "Error: unhandled exception: " + message + "\n");
}

void expectSuccess(const testsupport::RunResult& run) {
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

std::string patternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (char& b : bytes) {
    // Unsigned arithmetic wraps, so the same size and seed give the same bytes. The top byte is
    // used because the low bits of such a generator repeat quickly. Seed 0 starts at state 1,
    // steps to 1103527590 and yields 65.
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

void makeSparseFile(const std::string& path, off_t size) {
  testsupport::writeFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0) << std::strerror(errno);
}

LargeIcon::LargeIcon(off_t size) : path_(dir_.file("large.png")) {
  makeSparseFile(path_, size);
  const std::string output = dir_.file("reference.svg");
  const auto started = std::chrono::steady_clock::now();
  const auto run = testsupport::runProgram(BADGE_CLI, {"--image_path=" + path_, "--filename=" + output},
                                           dir_.path());
  duration_ = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.status, 0) << run.err;
  reference_ = output;
}

std::chrono::milliseconds LargeIcon::after(double fraction) const {
  // The cast drops fractions: 0.05 of a 10 ms run is 0.5 ms, which becomes 0 and is then raised to
  // 1.
  const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(duration_ * fraction);
  return std::max(at, std::chrono::milliseconds(1));
}

std::string errnoMessage(int errorNumber) {
  return "errno: " + std::to_string(errorNumber) + " `" + std::strerror(errorNumber) + "`";
}

bool sameBytes(const std::string& a, const std::string& b) {
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  if (!left || !right) return false;
  static constexpr std::size_t kChunk = 1 << 20;
  std::string l(kChunk, '\0'), r(kChunk, '\0');
  for (;;) {
    left.read(l.data(), kChunk);
    right.read(r.data(), kChunk);
    // A short last read leaves old bytes in the rest of the buffer, so only gcount bytes are
    // compared. A size that is a multiple of kChunk ends with a read of 0 bytes on both sides.
    if (left.gcount() != right.gcount()) return false;
    if (std::memcmp(l.data(), r.data(), static_cast<std::size_t>(left.gcount())) != 0) return false;
    // A short read on both sides means both ended at the same byte.
    if (static_cast<std::size_t>(left.gcount()) < kChunk) return true;
  }
}

Unprivileged::Unprivileged() {
  if (::geteuid() != 0) return;
  const std::string setpriv = EMBLEMWRIGHT_SETPRIV;
  if (setpriv.empty()) {
    unusable_ = "running as root and setpriv is missing";
    return;
  }
  prefix_ = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  // The build folder must be reachable for that user too.
  const auto probe = run(BADGE_CLI, {"--filename=/dev/null"}, "/");
  if (probe.status != 0) unusable_ = "nobody cannot run badge_cli here: " + probe.err;
}

void Unprivileged::own(const std::string& path) const {
  // With no prefix, programs run as the current user and the owner is left as it is.
  if (!prefix_.empty() && ::chown(path.c_str(), kNobody, kNobody) != 0)
    throw std::runtime_error("chown " + path + ": " + std::strerror(errno));
}

testsupport::RunResult Unprivileged::run(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir) const {
  if (prefix_.empty()) return testsupport::runProgram(program, args, workingDir);
  // The first entry is the program to start; the others become its leading arguments, ahead of the
  // real program and its own.
  std::vector<std::string> all(prefix_.begin() + 1, prefix_.end());
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram(prefix_.front(), all, workingDir);
}

}  // namespace faults
