/*
 * Builds the argument vector that starts a headless Chromium on a profile directory the caller
 * names, with the program itself as the first word.
 */
#include "chromium.hpp"

#include <unistd.h>

namespace testsupport {

std::vector<std::string> chromiumCommand(const std::string& chromium, const std::string& profile) {
  std::vector<std::string> words = {chromium,
                                    "--headless",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + profile};
  // Chromium refuses to run as root with its sandbox on; inserting at index 1 keeps the program's
  // path first.
  if (::geteuid() == 0) words.insert(words.begin() + 1, "--no-sandbox");
  return words;
}

}  // namespace testsupport
