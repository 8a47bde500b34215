// Helpers of the fault, soak and memcheck tests.
#include "fault_support.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace faults {
namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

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
  if (!prefix_.empty() && ::chown(path.c_str(), kNobody, kNobody) != 0)
    throw std::runtime_error("chown " + path + ": " + std::strerror(errno));
}

testsupport::RunResult Unprivileged::run(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir) const {
  if (prefix_.empty()) return testsupport::runProgram(program, args, workingDir);
  std::vector<std::string> all(prefix_.begin() + 1, prefix_.end());
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram(prefix_.front(), all, workingDir);
}

}  // namespace faults
