/*
 * Compares a test's output byte for byte with a stored file, and on a mismatch or a missing file
 * saves the output under the same name in a separate folder. The stored file is only read here,
 * never updated. The path helper and the comparison share the name, which is joined unchanged to
 * each folder.
 */
#include "golden.hpp"

#include <filesystem>

#include "files.hpp"

namespace testsupport {

std::string goldenPath(const std::string& name) { return std::string(EMBLEMWRIGHT_GOLDEN_DIR) + "/" + name; }

::testing::AssertionResult matchesGolden(const std::string& name, const std::string& actual) {
  const std::string path = goldenPath(name);
  const bool known = exists(path);
  const std::string expected = known ? readFile(path) : std::string();
  if (known && expected == actual) return ::testing::AssertionSuccess();
  std::filesystem::create_directories(EMBLEMWRIGHT_ACTUAL_DIR);
  const std::string saved = std::string(EMBLEMWRIGHT_ACTUAL_DIR) + "/" + name;
  writeFile(saved, actual);
  if (!known)
    return ::testing::AssertionFailure() << "no golden file " << name << "; actual output saved as " << saved;
  // "abc" against "abd" stops at 2. If one text is a prefix of the other, this is the shorter
  // length, and the sizes in the message show it.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure()
         << name << ": first difference at byte " << at << " (expected " << expected.size() << " bytes, got "
         << actual.size() << "); actual output saved as " << saved;
}

}  // namespace testsupport
