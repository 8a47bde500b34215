// Fixture files for the tests: temporary folders and whole-file access.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A fresh empty directory under the system's temporary folder, removed with
// everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const noexcept { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole-file helpers for fixtures. `exists` is true for a dangling link too.
bool exists(const std::string& path);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// The names in `dir`, sorted.
std::vector<std::string> listDir(const std::string& dir);

}  // namespace testsupport
