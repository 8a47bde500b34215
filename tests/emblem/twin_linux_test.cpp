// The fully static emblem hands the service and batches to its dynamically
// linked twin, found next to it or in libexec/emblemwright, and keeps a plain
// SVG run, or everything when it has no twin. What runs is read from the
// running process itself: /proc/PID/exe names the file the process
// executes, and an exec keeps the process id.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "files.hpp"
#include "run_program.hpp"
#ifdef RASTER_MODULE
#include "service.hpp"
#endif

namespace {

namespace fs = std::filesystem;

// A program started with a pipe on its standard input and its standard
// error, killed and reaped when dropped.
class Running {
 public:
  Running(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
    int in[2];
    int err[2];
    if (::pipe(in) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::close(in[0]);
      ::close(in[1]);
      ::close(err[0]);
      ::close(err[1]);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    input_ = in[1];
    errors_ = err[0];
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() {
    closeInput();
    if (errors_ >= 0) ::close(errors_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& bytes) const {
    ASSERT_EQ(::write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Standard error up to its first line end.
  std::string firstErrorLine() const {
    std::string line;
    char c;
    while (::read(errors_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // The file the process executes now.
  std::string executable() const {
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid_) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
  }
  pid_t pid() const noexcept { return pid_; }
  // The exit status, once the process has ended by itself.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int errors_ = -1;
};

bool waitFor(const fs::path& file) {
  for (int i = 0; i < 1000 && !fs::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fs::exists(file);
}

// A copy of the programs in a tree of their own: bin/emblem, and the twin
// at `twin` below the tree (nowhere when empty).
std::string layOut(const testsupport::TempDir& dir, const std::string& twin) {
  const fs::path root = dir.path();
  fs::create_directories(root / "bin");
  fs::copy_file(EMBLEM, root / "bin/emblem");
  if (!twin.empty()) {
    fs::create_directories((root / twin).parent_path());
    fs::copy_file(EMBLEM_DYNAMIC, root / twin);
  }
  return (root / "bin/emblem").string();
}

// A batch read from standard input: once its first badge is written, the
// process that wrote it is still waiting for more lines.
std::string batchRunsIn(const std::string& emblem, const testsupport::TempDir& dir) {
  Running batch(emblem, {"--batch", "-"}, dir.path());
  batch.send(R"({"label": "a", "value": "b", "output": "first.svg"})"
             "\n");
  EXPECT_TRUE(waitFor(fs::path(dir.path()) / "first.svg"));
  const std::string running = batch.executable();
  batch.closeInput();
  EXPECT_EQ(batch.wait(), 0);
  return running;
}

TEST(Twin, BatchesAndTheServiceRunInTheTwinNextToTheProgram) {
  testsupport::TempDir dir;
  EXPECT_EQ(batchRunsIn(EMBLEM, dir), fs::canonical(EMBLEM_DYNAMIC).string());

  Running service(EMBLEM, {"serve", "--listen", "127.0.0.1:0", "--access-log", "off"}, dir.path());
  EXPECT_NE(service.firstErrorLine().find("listening on 127.0.0.1:"), std::string::npos);
  EXPECT_EQ(service.executable(), fs::canonical(EMBLEM_DYNAMIC).string());
}

TEST(Twin, APlainRunStaysInTheStaticProgram) {
  testsupport::TempDir dir;
  const fs::path icon = fs::path(dir.path()) / "icon.fifo";
  ASSERT_EQ(::mkfifo(icon.c_str(), 0600), 0);
  // The run waits in the open of its icon until a writer comes; a writer
  // that does not wait gets in only once the run is there, past any
  // handing over.
  Running plain(EMBLEM, {"build", "passing", "--icon", icon.string(), "-o", "plain.svg"}, dir.path());
  int writer = -1;
  for (int i = 0; i < 1000 && writer < 0; ++i) {
    writer = ::open(icon.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(writer, 0);
  const std::string running = plain.executable();
  // A PNG's signature and header: what the fitted layout reads of a logo.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0CRC!", 33);
  ASSERT_EQ(::write(writer, png.data(), png.size()), static_cast<ssize_t>(png.size()));
  ::close(writer);
  EXPECT_EQ(plain.wait(), 0);
  EXPECT_EQ(running, fs::canonical(EMBLEM).string());
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "plain.svg"));
}

TEST(Twin, FoundInLibexecOfAnInstalledTree) {
  testsupport::TempDir tree;
  const std::string emblem = layOut(tree, "libexec/emblemwright/emblem_dynamic");
  testsupport::TempDir work;
  EXPECT_EQ(batchRunsIn(emblem, work),
            fs::canonical(fs::path(tree.path()) / "libexec/emblemwright/emblem_dynamic").string());
}

TEST(Twin, WithoutOneEverythingRunsInTheStaticProgram) {
  testsupport::TempDir tree;
  const std::string emblem = layOut(tree, "");
  testsupport::TempDir work;
  EXPECT_EQ(batchRunsIn(emblem, work), fs::canonical(emblem).string());

  Running service(emblem, {"serve", "--listen", "127.0.0.1:0", "--access-log", "off"}, work.path());
  EXPECT_NE(service.firstErrorLine().find("listening on 127.0.0.1:"), std::string::npos);
  EXPECT_EQ(service.executable(), fs::canonical(emblem).string());
}

#ifdef RASTER_MODULE
// The rasteriser is a module the twin loads the first time it draws a PNG.

// Whether the process maps a file whose name holds `name`.
bool maps(pid_t pid, const std::string& name) {
  return testsupport::readFile("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

TEST(PngModule, ABatchLoadsTheRasteriserAtItsFirstPngOnly) {
  testsupport::TempDir dir;
  Running batch(EMBLEM, {"--batch", "-"}, dir.path());
  batch.send(R"({"label": "a", "value": "b", "output": "first.svg"})"
             "\n");
  ASSERT_TRUE(waitFor(fs::path(dir.path()) / "first.svg"));
  EXPECT_FALSE(maps(batch.pid(), "librsvg"));
  EXPECT_FALSE(maps(batch.pid(), "emblemwright_raster.so"));
  batch.send(R"({"label": "a", "value": "b", "output": "second.png"})"
             "\n");
  ASSERT_TRUE(waitFor(fs::path(dir.path()) / "second.png"));
  EXPECT_TRUE(maps(batch.pid(), "emblemwright_raster.so"));
  EXPECT_TRUE(maps(batch.pid(), "librsvg"));
  batch.closeInput();
  EXPECT_EQ(batch.wait(), 0);
  EXPECT_EQ(testsupport::readFile(dir.file("second.png")),
            testsupport::runProgram(EMBLEM, {"a", "b", "--format", "png"}, dir.path()).out);
}

// Many first PNG requests at once on many threads: the module is loaded
// once, and every answer is the same picture.
TEST(PngModule, AServiceLoadsItOnceForItsFirstPngRequestsAtOnce) {
  const std::string expected =
      testsupport::runProgram(EMBLEM, {"build", "passing", "--color", "green", "--format", "png"}, ".").out;
  ASSERT_EQ(expected.substr(0, 4), "\x89PNG");
  servetest::Service service({"--threads", "8", "--access-log", "off"});
  EXPECT_FALSE(maps(service.pid(), "librsvg"));
  EXPECT_EQ(servetest::curl({service.url("/badge/build-passing-green.svg")}).status, 200);
  EXPECT_FALSE(maps(service.pid(), "librsvg"));

  constexpr int kClients = 16;
  std::vector<std::unique_ptr<servetest::RawClient>> clients;
  for (int i = 0; i < kClients; ++i)
    clients.push_back(std::make_unique<servetest::RawClient>(service.port()));
  // Distinct queries, so that no answer comes from the service's cache.
  for (int i = 0; i < kClients; ++i) {
    ASSERT_TRUE(clients[i]->send("GET /badge/build-passing-green.png?n=" + std::to_string(i) +
                                 " HTTP/1.1\r\nHost: x\r\n\r\n"));
  }
  for (int i = 0; i < kClients; ++i) {
    const std::vector<servetest::Response> got = clients[i]->readResponses(1, {}, std::chrono::seconds(10));
    ASSERT_EQ(got.size(), 1U) << i;
    EXPECT_EQ(got[0].status, 200) << i;
    EXPECT_EQ(got[0].body, expected) << i;
  }
  const std::string mapped = testsupport::readFile("/proc/" + std::to_string(service.pid()) + "/maps");
  std::vector<std::string> files;
  for (std::size_t at = mapped.find('/'); at != std::string::npos;
       at = mapped.find('/', mapped.find('\n', at))) {
    const std::string file = mapped.substr(at, mapped.find('\n', at) - at);
    if (file.ends_with("/emblemwright_raster.so") &&
        std::find(files.begin(), files.end(), file) == files.end())
      files.push_back(file);
  }
  EXPECT_EQ(files.size(), 1U) << mapped;
}

// An installed tree: bin/emblem, its twin in libexec/emblemwright and the
// module in the library folder, or a module missing or broken.
TEST(PngModule, FoundInAnInstalledTreeAndMissedClearly) {
  struct Case {
    int line;
    std::string module;  // the module file's bytes; none when empty
    int status;
    std::string errorStart;
    std::string errorEnd;
  };
  const Case kCases[] = {
      {__LINE__, testsupport::readFile(RASTER_MODULE), 0, "", ""},
      {__LINE__, "", 1,
       "emblem: PNG needs the rasteriser module, which cannot be loaded: emblemwright_raster.so is not "
       "installed "
       "with this program; reinstall emblemwright\n",
       ""},
      {__LINE__, "not a library", 1,
       "emblem: PNG needs the rasteriser module, which cannot be loaded: ", "; reinstall emblemwright\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    testsupport::TempDir tree;
    const std::string emblem = layOut(tree, "libexec/emblemwright/emblem_dynamic");
    if (!c.module.empty()) {
      const fs::path module = fs::path(tree.path()) / RASTER_MODULE_INSTALLED;
      fs::create_directories(module.parent_path());
      testsupport::writeFile(module.string(), c.module);
    }
    testsupport::TempDir work;
    const auto run = testsupport::runProgram(emblem, {"build", "passing", "-o", "b.png"}, work.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.errorStart)) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.errorEnd)) << run.err;
    EXPECT_EQ(fs::exists(work.file("b.png")), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(testsupport::readFile(work.file("b.png")).substr(0, 4), "\x89PNG");
    }
  }
}
#endif

}  // namespace
