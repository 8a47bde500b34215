// Headless Chromium as the tests run it, in one place: nothing fetched but
// the page it is given, a fresh profile, and the sandbox on except for root,
// for whom it cannot start.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The words that start `chromium` so (the program first), with its profile
// in the new folder `profile`; the caller adds what it asks of it.
std::vector<std::string> chromiumCommand(const std::string& chromium, const std::string& profile);

}  // namespace testsupport
