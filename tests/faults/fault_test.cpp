// Faults a user can meet, injected around the real badge_cli: icons that
// cannot be read or are not regular files, outputs that cannot be written,
// a full file system, Ctrl-C in the middle of a large badge, and limits on
// memory and file size. Each case checks the exact report, the exit status
// and what is left in the folder: the previous badge whole or a complete new
// one, and never a temporary file.
//
// The plain cases (missing icon, icon or output a directory, output in a
// missing folder, /dev/full) are in tests/programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fault_support.hpp"
#include "files.hpp"
#include "run_program.hpp"

extern char** environ;

namespace {

using faults::errnoMessage;
using faults::expectReport;
using faults::expectSuccess;
using faults::kPrevious;
using faults::makeSparseFile;
using faults::patternBytes;
using faults::sameBytes;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kBadgeCli = BADGE_CLI;
const std::string kShell = "/bin/sh";

// The document badge_cli writes for `args`, rendered once in a folder of its own.
std::string referenceDocument(const std::vector<std::string>& args) {
  TempDir dir;
  std::vector<std::string> all = args;
  all.push_back("--filename=reference.svg");
  const RunResult run = runProgram(kBadgeCli, all, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return readFile(dir.file("reference.svg"));
}

TEST(IconFaults, UnreadableIconIsReportedAndTheBadgeKept) {
  const faults::Unprivileged user;
  if (!user.unusable().empty()) GTEST_SKIP() << user.unusable();
  for (const bool hadBadge : {false, true}) {
    SCOPED_TRACE(hadBadge ? "with a previous badge" : "without one");
    TempDir dir;
    user.own(dir.path());
    writeFile(dir.file("icon.png"), "icon bytes");
    ASSERT_EQ(::chmod(dir.file("icon.png").c_str(), 0), 0);
    if (hadBadge) writeFile(dir.file("CLI.svg"), kPrevious);
    const RunResult run = user.run(kBadgeCli, {"--image_path=icon.png"}, dir.path());
    expectReport(run, "raiseEIO", "cannot open icon `icon.png`: " + errnoMessage(EACCES) + " [IOError]");
    if (hadBadge) {
      EXPECT_EQ(readFile(dir.file("CLI.svg")), kPrevious);
      EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"CLI.svg", "icon.png"}));
    } else {
      EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"icon.png"});
    }
  }
}

// A pipe, a redirected standard input and a named pipe are read to their
// end like a file; sizes walk across the 64 KiB read chunk.
TEST(IconFaults, NonRegularIconsAreReadLikeFiles) {
  struct Source {
    const char* name;
    const char* script;  // $0 is badge_cli, $1 the icon's bytes as a file
  };
  const Source kSources[] = {
      {"a pipe on /dev/stdin", R"(cat "$1" | exec "$0" --image_path=/dev/stdin --filename=out.svg)"},
      {"a file on /dev/stdin", R"(exec "$0" --image_path=/dev/stdin --filename=out.svg < "$1")"},
      {"a named pipe", R"(mkfifo fifo || exit 90
cat "$1" > fifo &
"$0" --image_path=fifo --filename=out.svg
status=$?
wait
rm fifo
exit $status)"},
  };
  struct Case {
    int line;
    std::size_t size;
  };
  const Case kCases[] = {{__LINE__, 0},     {__LINE__, 3},     {__LINE__, 65535},
                         {__LINE__, 65536}, {__LINE__, 65537}, {__LINE__, 300001}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir icons;
    const std::string icon = icons.file("icon.bin");
    writeFile(icon, patternBytes(c.size, static_cast<unsigned>(c.size)));
    const std::string expected = referenceDocument({"--image_path=" + icon});
    for (const Source& source : kSources) {
      SCOPED_TRACE(source.name);
      TempDir dir;
      const RunResult run = runProgram(kShell, {"-c", source.script, kBadgeCli, icon}, dir.path());
      expectSuccess(run);
      EXPECT_TRUE(readFile(dir.file("out.svg")) == expected);
      EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"out.svg"});
    }
  }
}

// Editors replace a file by renaming a new one over it, or rewrite it in
// place; the next rendering must see the new bytes either way.
TEST(IconFaults, ReplacedIconIsReadAnew) {
  const std::string first = patternBytes(5000, 1), second = patternBytes(7001, 2);
  TempDir sources;
  writeFile(sources.file("second.png"), second);
  const std::string expectedSecond = referenceDocument({"--image_path=" + sources.file("second.png")});
  writeFile(sources.file("first.png"), first);
  const std::string expectedFirst = referenceDocument({"--image_path=" + sources.file("first.png")});
  for (const bool byRename : {true, false}) {
    SCOPED_TRACE(byRename ? "renamed over" : "rewritten in place");
    TempDir dir;
    writeFile(dir.file("icon.png"), first);
    expectSuccess(runProgram(kBadgeCli, {"--image_path=icon.png"}, dir.path()));
    EXPECT_TRUE(readFile(dir.file("CLI.svg")) == expectedFirst);
    if (byRename) {
      writeFile(dir.file("icon.new"), second);
      std::filesystem::rename(dir.file("icon.new"), dir.file("icon.png"));
    } else {
      writeFile(dir.file("icon.png"), second);
    }
    expectSuccess(runProgram(kBadgeCli, {"--image_path=icon.png"}, dir.path()));
    EXPECT_TRUE(readFile(dir.file("CLI.svg")) == expectedSecond);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"CLI.svg", "icon.png"}));
  }
}

TEST(OutputFaults, PermissionsOfTheUserAreRespected) {
  const faults::Unprivileged user;
  if (!user.unusable().empty()) GTEST_SKIP() << user.unusable();
  const std::string expected = referenceDocument({});
  struct Case {
    int line;
    std::string file;  // in the folder "out"
    bool readOnlyFile, readOnlyFolder, hadBadge;
    int error;  // 0: success
  };
  const Case kCases[] = {
      {__LINE__, "locked.svg", true, false, true, EACCES},
      {__LINE__, "new.svg", false, true, false, EACCES},
      // No temporary file can be made beside it, but the file itself may be
      // written: it is, in place, once the document is complete.
      {__LINE__, "open.svg", false, true, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    user.own(dir.path());
    const std::string folder = dir.file("out"), path = folder + "/" + c.file;
    std::filesystem::create_directory(folder);
    user.own(folder);
    if (c.hadBadge) {
      writeFile(path, kPrevious);
      user.own(path);
      ASSERT_EQ(::chmod(path.c_str(), c.readOnlyFile ? 0444 : 0644), 0);
    }
    if (c.readOnlyFolder) {
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const RunResult run = user.run(kBadgeCli, {"--filename=out/" + c.file}, dir.path());
    if (c.error == 0) {
      expectSuccess(run);
      EXPECT_TRUE(readFile(path) == expected);
    } else {
      expectReport(run, "raiseEIO",
                   "cannot open `out/" + c.file + "` for writing: " + errnoMessage(c.error) + " [IOError]");
      if (c.hadBadge) {
        EXPECT_EQ(readFile(path), kPrevious);
      }
    }
    const bool fileLeft = c.hadBadge || c.error == 0;
    EXPECT_EQ(listDir(folder), fileLeft ? std::vector<std::string>{c.file} : std::vector<std::string>{});
    if (c.hadBadge) {
      struct stat info {};
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, c.readOnlyFile ? 0444u : 0644u);
    }
  }
}

// A folder its user may write and search but not read: the badge is stored
// and replaced all the same. What the store cannot list there it leaves
// alone: a temporary file left by a run killed outright stays (a process
// id no process has, far above any the kernel hands out).
TEST(OutputFaults, FolderThatCannotBeReadStillTakesTheBadge) {
  const faults::Unprivileged user;
  if (!user.unusable().empty()) GTEST_SKIP() << user.unusable();
  TempDir dir;
  user.own(dir.path());
  const std::string folder = dir.file("out"), leftover = ".CLI.svg.tmp-4000000000-0";
  std::filesystem::create_directory(folder);
  writeFile(folder + "/" + leftover, "left");
  user.own(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
  for (const bool hadBadge : {false, true}) {
    SCOPED_TRACE(hadBadge ? "replacing" : "new");
    expectSuccess(
        user.run(kBadgeCli, {"--filename=out/CLI.svg", "--label=" + std::to_string(hadBadge)}, dir.path()));
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(listDir(folder), (std::vector<std::string>{leftover, "CLI.svg"}));
  EXPECT_TRUE(readFile(folder + "/CLI.svg") == referenceDocument({"--label=1"}));
}

// A small tmpfs in a mount namespace of our own (no privileges needed
// where user namespaces are allowed). The script runs inside it and copies
// the state it leaves out to the test's folder.
constexpr const char* kFullFileSystemScript = R"(
mnt=$1 options=$2 fill=$3 name=$4 previous=$5
shift 5
mount -t tmpfs -o "$options" tmpfs "$mnt" || exit 90
printf '%s' "$previous" > "$mnt/$name"
if [ "$fill" = 1 ]; then dd if=/dev/zero of="$mnt/filler" bs=4096 2>/dev/null; fi
cd "$mnt" || exit 91
"$@"
status=$?
ls -A > ../listing
cat -- "$name" > ../after
exit $status
)";

TEST(OutputFaults, FullFileSystemKeepsThePreviousBadge) {
  const std::string unshare = EMBLEMWRIGHT_UNSHARE;
  if (unshare.empty()) GTEST_SKIP() << "unshare is missing";
  {
    TempDir probe;
    if (runProgram(unshare, {"-rm", "true"}, probe.path()).status != 0)
      GTEST_SKIP() << "no user and mount namespaces here";
  }
  TempDir icons;
  writeFile(icons.file("large.png"), patternBytes(1536 * 1024, 3));
  writeFile(icons.file("small.png"), patternBytes(60 * 1024, 4));
  // A name as long as a file name may be; the temporary name beside it
  // must not be longer than that.
  const std::string longName = std::string(250, 'n') + ".svg";
  struct Case {
    int line;
    std::string options;  // of the tmpfs
    bool fill;            // no free block left
    std::string name, icon;
    bool succeeds;
    // No room for the new badge beside the old one, which is kept: the
    // replacement is what failed, and the message says so.
    bool besideTheOld;
  };
  const Case kCases[] = {
      {__LINE__, "size=256k", true, "CLI.svg", "", false, true},
      {__LINE__, "size=1m", false, "CLI.svg", "large.png", false, true},
      {__LINE__, "size=256k", true, longName, "small.png", false, true},
      // No inode left for a temporary file: the badge is written in place,
      // and only once the room for all of it is reserved.
      {__LINE__, "size=256k,nr_inodes=3", true, "CLI.svg", "small.png", false, false},
      {__LINE__, "size=256k,nr_inodes=2", false, "CLI.svg", "small.png", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    std::filesystem::create_directory(dir.file("mnt"));
    std::vector<std::string> badgeArgs;
    if (!c.icon.empty()) badgeArgs.push_back("--image_path=" + icons.file(c.icon));
    std::vector<std::string> args = {"-rm",  kShell,          "-c",      kFullFileSystemScript,
                                     "sh",   dir.file("mnt"), c.options, c.fill ? "1" : "0",
                                     c.name, kPrevious,       kBadgeCli, "--filename=" + c.name};
    args.insert(args.end(), badgeArgs.begin(), badgeArgs.end());
    const RunResult run = runProgram(unshare, args, dir.path());
    if (run.status == 90) GTEST_SKIP() << "cannot mount a tmpfs: " << run.err;
    if (c.succeeds) {
      expectSuccess(run);
      EXPECT_TRUE(readFile(dir.file("after")) == referenceDocument(badgeArgs));
    } else {
      const std::string replacing = c.besideTheOld ? "cannot replace `" + c.name + "`: " : "";
      expectReport(run, "raiseEIO", replacing + errnoMessage(ENOSPC) + " [IOError]");
      EXPECT_EQ(readFile(dir.file("after")), kPrevious);
    }
    std::vector<std::string> left;
    std::istringstream listing(readFile(dir.file("listing")));
    for (std::string name; std::getline(listing, name);) left.push_back(name);
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {c.name};
    if (c.fill) expected.push_back("filler");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
  }
}

// `ulimit -f`: the write past the limit fails with EFBIG instead of the
// signal ending the process with its temporary file in place.
TEST(OutputFaults, FileSizeLimitIsReportedAndTheBadgeKept) {
  TempDir icons;
  writeFile(icons.file("icon.png"), patternBytes(256 * 1024, 5));
  for (const bool hadBadge : {false, true}) {
    SCOPED_TRACE(hadBadge ? "with a previous badge" : "without one");
    TempDir dir;
    if (hadBadge) writeFile(dir.file("CLI.svg"), kPrevious);
    // A few tens of kilobytes: room for the previous badge, not for the new one.
    const RunResult run = runProgram(
        kShell,
        {"-c", R"(ulimit -f 64 && exec "$0" "$@")", kBadgeCli, "--image_path=" + icons.file("icon.png")},
        dir.path());
    expectReport(run, "raiseEIO", errnoMessage(EFBIG) + " [IOError]");
    if (hadBadge) {
      EXPECT_EQ(readFile(dir.file("CLI.svg")), kPrevious);
      EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"CLI.svg"});
    } else {
      EXPECT_TRUE(listDir(dir.path()).empty());
    }
  }
}

// A named pipe as the output whose reader stops early: the write fails with
// EPIPE and is reported, rather than SIGPIPE ending the process silently.
TEST(OutputFaults, PipeClosedByItsReaderIsReported) {
  TempDir icons, dir;
  writeFile(icons.file("icon.png"), patternBytes(1024 * 1024, 6));
  const RunResult run = runProgram(kShell,
                                   {"-c", R"(mkfifo out.svg || exit 90
head -c 10 out.svg > /dev/null &
exec "$0" --filename=out.svg --image_path="$1")",
                                    kBadgeCli, icons.file("icon.png")},
                                   dir.path());
  expectReport(run, "raiseEIO", errnoMessage(EPIPE) + " [IOError]");
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"out.svg"});
}

// Runs badge_cli in `dir` with standard error a pipe whose reading end is
// already closed, and SIGPIPE at its default as a shell leaves it; returns
// the wait status.
int runWithClosedStderr(std::vector<std::string> args, const std::string& dir) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe");
  ::close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv = {const_cast<char*>(kBadgeCli.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, kBadgeCli.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[1]);
  if (failed != 0) throw std::runtime_error("posix_spawn");
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// `badge_cli ... 2>&1 | head -c0`: the report cannot be read, but the run
// still ends with status 1 rather than by SIGPIPE.
TEST(FrameFaults, ReportToAClosedPipeStillGivesStatusOne) {
  TempDir dir;
  writeFile(dir.file("CLI.svg"), kPrevious);
  const int status = runWithClosedStderr({"--width=abc"}, dir.path());
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(readFile(dir.file("CLI.svg")), kPrevious);
}

// Ctrl-C at points spread over the run of a badge with a 200 MB icon:
// during the read, the encoding, the serialising and the store. Whatever
// the point, the run ends with the SIGINT message (or, once finished, with
// success), and the folder holds either the previous badge or the complete
// new one, with no temporary file.
TEST(SignalFaults, CtrlCDuringALargeBadgeLeavesAWholeFile) {
  const faults::LargeIcon icon(200 * 1024 * 1024);
  std::string outcomes;
  for (const double fraction : {0.05, 0.35, 0.65, 0.9, 0.98}) {
    SCOPED_TRACE(fraction);
    TempDir dir;
    writeFile(dir.file("CLI.svg"), kPrevious);
    const RunResult run = runProgram(kBadgeCli, {"--image_path=" + icon.path()}, dir.path(),
                                     icon.after(fraction));
    EXPECT_EQ(run.out, "");
    const bool replaced = sameBytes(dir.file("CLI.svg"), icon.reference());
    if (run.status == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(replaced);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "SIGINT: Interrupted by Ctrl-C.\n");
      EXPECT_TRUE(replaced || readFile(dir.file("CLI.svg")) == kPrevious);
    }
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"CLI.svg"});
    outcomes += run.status == 0 ? "finished " : replaced ? "replaced-then-interrupted " : "interrupted ";
  }
  RecordProperty("outcomes", outcomes);
}

// `ulimit -v` so low that a 64 MiB icon cannot be read, or read but not
// encoded, in memory. A badge streams through a temporary file, or, written
// in place (a second hard link), through an unnamed file beside it, in far
// less. Only where the folder takes no file at all (read-only, for a user
// it applies to) is the document written in place made whole in memory:
// "out of memory" without a line feed, status 1, badge kept.
TEST(MemoryFaults, AddressSpaceLimitGivesOutOfMemory) {
  if (faults::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under ulimit -v";
  const faults::Unprivileged user;
  if (!user.unusable().empty()) GTEST_SKIP() << user.unusable();
  TempDir icons;
  user.own(icons.path());
  const std::string icon = icons.file("icon.png");
  constexpr off_t kIconSize = 64 * 1024 * 1024;
  makeSparseFile(icon, kIconSize);
  user.own(icon);
  const std::string reference = icons.file("reference.svg");
  expectSuccess(runProgram(kBadgeCli, {"--image_path=" + icon, "--filename=" + reference}, icons.path()));
  struct Case {
    int line;
    off_t limit;  // bytes of address space
    bool hardLinked, readOnlyFolder;
  };
  const Case kCases[] = {{__LINE__, kIconSize / 2, true, false},
                         {__LINE__, kIconSize * 3 / 2, true, false},
                         {__LINE__, kIconSize / 2, false, false},
                         {__LINE__, kIconSize / 2, false, true},
                         {__LINE__, kIconSize * 3 / 2, false, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    user.own(dir.path());
    writeFile(dir.file("CLI.svg"), kPrevious);
    user.own(dir.file("CLI.svg"));
    std::vector<std::string> names = {"CLI.svg"};
    if (c.hardLinked) {
      std::filesystem::create_hard_link(dir.file("CLI.svg"), dir.file("link.svg"));
      names.push_back("link.svg");
    }
    if (c.readOnlyFolder) {
      ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    }
    const RunResult run = user.run(kShell,
                                   {"-c", R"(ulimit -v "$1" && shift && exec "$@")", "sh",
                                    std::to_string(c.limit / 1024), kBadgeCli, "--image_path=" + icon},
                                   dir.path());
    EXPECT_EQ(run.out, "");
    if (c.readOnlyFolder) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "out of memory");
      EXPECT_TRUE(readFile(dir.file("CLI.svg")) == kPrevious);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(sameBytes(dir.file("CLI.svg"), reference));
    }
    EXPECT_EQ(listDir(dir.path()), names);
  }
}

}  // namespace
