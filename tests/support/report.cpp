/*
 * Cuts the text at its first line feed and takes that line's last word as procname.
 */
#include "report.hpp"

namespace testsupport {

Report splitReport(const std::string& err) {
  const auto firstEnd = err.find('\n');
  if (firstEnd == std::string::npos) return {"", "", err};
  const std::string first = err.substr(0, firstEnd);
  // Without a space, rfind gives npos, and npos + 1 wraps to 0, so the whole line is taken.
  return {first, first.substr(first.rfind(' ') + 1), err.substr(firstEnd + 1)};
}

}  // namespace testsupport
