// The two-line failure report a program prints, taken apart for tests.
#pragma once

#include <string>

namespace testsupport {

// The raise-site line without its line feed, the operation name that ends
// it, and everything after that line.
struct Report {
  std::string siteLine, procname, rest;
};

// `err` taken apart; without a line feed it is all `rest`.
Report splitReport(const std::string& err);

}  // namespace testsupport
