// Fuzz target: badge_cli's whole main body in this process, over arbitrary
// parameter lists (the input split at NUL bytes), in a private scratch
// directory. Only the system's own failure types are caught; anything else
// that escapes is a finding. After every run the directory must hold
// exactly what it held before (on a failure) or that plus the named output
// file, which must be a well-formed document (on success); nothing else,
// no temporary file. A failure's report must fit its limit.
//
// Inputs whose filename or image_path would leave the scratch directory
// (any '/') are skipped, so the fuzzer never reads or writes elsewhere.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "emblemwright/cli/command_line.hpp"
#include "emblemwright/frame/frame.hpp"
#include "fuzz_input.hpp"
#include "settings.hpp"
#include "xml_reader.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrevious = "<svg>the previous badge</svg>";
constexpr std::string_view kIcon = "\x89PNG\r\n\x1a\n fuzz icon bytes";

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "badge_cli body: %s\n", what.c_str());
  std::abort();
}

// A directory of its own, the working directory during every run and
// removed at exit. Between runs the fuzzer's own working directory is back,
// so its relative corpus paths keep working.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "emblemwright-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) broken("cannot make a scratch directory");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  // Runs `body` with the scratch directory as the working directory.
  template <class Body>
  void inside(Body body) const {
    const fs::path home = fs::current_path();
    fs::current_path(path_);
    try {
      body();
    } catch (...) {
      fs::current_path(home);
      throw;
    }
    fs::current_path(home);
  }

  // Back to the same few entries before each run.
  void reset() const {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
    write("CLI.svg", kPrevious);
    write("icon.png", kIcon);
    write("empty.png", "");
    fs::create_directory(path_ / "sub");
  }

  // Every regular file with its bytes, and every directory (as "name/").
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(path_)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        files[name + "/"] = "";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    return files;
  }

 private:
  void write(const char* name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path path_;
};

bool staysInside(std::string_view path) { return path.find('/') == std::string_view::npos; }

void checkReport(const failure::Failure& failure) {
  const std::string report = frame::formatReport(failure);
  if (report.size() > 1999) broken("report longer than 1999 bytes");
  if (report.empty() || report.back() != '\n') broken("report does not end in a line feed");
  static constexpr std::string_view kNames[] = {"ValueError", "OverflowError", "IOError"};
  bool known = false;
  for (std::string_view name : kNames) known = known || failure.name() == name;
  if (!known) broken("unexpected failure type " + std::string(failure.name()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const std::vector<std::string> params = fuzzing::splitAtNul(
      std::string_view(reinterpret_cast<const char*>(data), size));

  // The same settings the body will build, to keep it inside the scratch
  // directory and to know which file it may write.
  auto settings = emblemwright::cli::internal::defaultSettings();
  emblemwright::cli::internal::applyOptions(settings, params);
  const std::string filename = emblemwright::cli::internal::settingOf(settings, "filename");
  if (!staysInside(filename) || !staysInside(emblemwright::cli::internal::settingOf(settings, "image_path")))
    return -1;

  // A failed run leaves the directory as it was (checked below), so only a
  // success needs the fixtures put back.
  static bool dirty = true;
  static std::map<std::string, std::string> before;
  if (dirty) {
    scratch.reset();
    before = scratch.snapshot();
    dirty = false;
  }
  bool succeeded = false;
  scratch.inside([&] {
    try {
      emblemwright::cli::parseCommandLine(params);
      succeeded = true;
    } catch (const failure::Failure& failure) {
      checkReport(failure);
    }
  });
  auto after = scratch.snapshot();

  if (succeeded) {
    dirty = true;
    const auto written = after.find(filename);
    if (written == after.end()) broken("success without the file " + filename);
    const xmlread::Result document = xmlread::read(written->second);
    if (!document.ok) broken("malformed document: " + document.error);
    if (document.root.text != "svg") broken("root is not svg");
    after.erase(written);
    auto others = before;
    others.erase(filename);
    if (after != others) broken("success changed another file or left one behind");
  } else if (after != before) {
    broken("a failure changed the directory");
  }
  return 0;
}
