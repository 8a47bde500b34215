// A badge with a large icon is streamed into its temporary file. An
// interrupt caught midway, while the temporary file is known to be partly
// written, ends the run without finishing it: the previous badge (or no
// file) stays, and no temporary file is left. The run is stopped with
// SIGSTOP while the signal is sent, so "midway" does not depend on timing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.hpp"
#include "files.hpp"

namespace {

using faults::kPrevious;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kBadgeCli = BADGE_CLI;

// badge_cli started in `dir` with `args`, its standard error into `err`.
pid_t spawnBadgeCli(std::vector<std::string> args, const std::string& dir, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv = {const_cast<char*>(kBadgeCli.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, kBadgeCli.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("posix_spawn");
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The size of `path`, or -1 when it does not exist.
off_t sizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

TEST(StreamFaults, InterruptMidwayLeavesTheOldBadgeAndNoTemporaryFile) {
  const faults::LargeIcon icon(150 * 1024 * 1024);
  const off_t whole = sizeOf(icon.reference());
  ASSERT_GT(whole, 0);
  struct Case {
    int line;
    int signal;
    bool previous;  // a badge to replace, else a new name
  };
  const Case kCases[] = {{__LINE__, SIGTERM, true},
                         {__LINE__, SIGINT, true},
                         {__LINE__, SIGHUP, true},
                         {__LINE__, SIGTERM, false},
                         {__LINE__, SIGINT, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    TempDir logs;
    if (c.previous) writeFile(dir.file("CLI.svg"), kPrevious);
    const pid_t pid = spawnBadgeCli({"--image_path=" + icon.path()}, dir.path(), logs.file("err"));
    const std::string temporary = dir.file(".CLI.svg.tmp-" + std::to_string(pid) + "-0");
    // Caught once some of the document is in the temporary file; stopped,
    // it stays midway until the signal is pending.
    off_t written = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      written = sizeOf(temporary);
      if (written > 0 && written < whole / 2) {
        ::kill(pid, SIGSTOP);
        written = sizeOf(temporary);
        break;
      }
      if (written >= whole / 2) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const bool midway = written > 0 && written < whole;
    ::kill(pid, c.signal);
    ::kill(pid, SIGCONT);
    const int status = waitFor(pid);
    if (!midway) {
      // Not caught while streaming: the test proves nothing this time.
      ADD_FAILURE() << "the temporary file held " << written << " of " << whole << " bytes";
      continue;
    }
    if (c.signal == SIGINT) {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(readFile(logs.file("err")), "SIGINT: Interrupted by Ctrl-C.\n");
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.signal);
    }
    if (c.previous) {
      EXPECT_TRUE(readFile(dir.file("CLI.svg")) == kPrevious);
      EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"CLI.svg"});
    } else {
      EXPECT_TRUE(listDir(dir.path()).empty());
    }
  }
}

}  // namespace
