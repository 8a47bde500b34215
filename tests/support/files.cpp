// Fixture files: temporary folders and whole-file access, portable.
#include "files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  // The random number only makes a clash unlikely. create_directory returns false when the folder
  // already exists, so another number is tried, up to 100 times; other errors throw from the call
  // itself.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           ("emblemwright-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // The iterator steps into a folder only after this body has run for it, so the added
    // permissions also open that folder for the walk.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

bool exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, not its target. A failed lookup counts as absent.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// A file that cannot be opened reads as an empty string, so a caller that must tell the two apart
// asks exists first.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out write errors that the stream's destructor would swallow; a failed
  // open ends here too.
  if (!out.flush()) throw std::runtime_error("cannot write fixture " + path);
}

std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
