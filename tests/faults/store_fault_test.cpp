// Saving over a file as users meet it, around the real badge_cli: the file
// keeps its identity (owner, group, mode, ACL, extended attributes, hard
// links), the kernel's link and permission checks apply as for the user's
// own `echo x > name`, and no failure or signal leaves a cut, empty or
// temporary file. Other users are played through setpriv when the tests run
// as root; user and mount namespaces give tmpfs and bind mounts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fault_support.hpp"
#include "files.hpp"
#include "run_program.hpp"

namespace {

using faults::errnoMessage;
using faults::expectSuccess;
using faults::kPrevious;
using faults::LargeIcon;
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

void expectReport(const RunResult& run, const std::string& message) {
  faults::expectReport(run, "raiseEIO", message + " [IOError]");
}

RunResult shell(const std::string& script, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> all = {"-c", script, kBadgeCli};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(kShell, all, dir);
}

// The document badge_cli writes with no options.
const std::string& defaultDocument() {
  static const std::string document = [] {
    TempDir dir;
    const RunResult run = runProgram(kBadgeCli, {"--filename=reference.svg"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return readFile(dir.file("reference.svg"));
  }();
  return document;
}

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
  return info;
}

// A user for setpriv: uid, gid and supplementary groups ("" for none).
struct User {
  uid_t uid;
  gid_t gid;
  std::string groups;
};
const User kUserA{1001, 1001, ""};
const User kUserB{1002, 1002, ""};
const User kMemberOf2000{1002, 1002, "2000"};
const User kOwnerIn2000{1001, 1001, "2000"};

// Why users cannot be played here, or "".
std::string whyNoOtherUsers() {
  if (::geteuid() != 0) return "not running as root: setpriv cannot take another user's identity";
  if (std::string(EMBLEMWRIGHT_SETPRIV).empty()) return "setpriv is missing";
  return "";
}

RunResult runAs(const User& user, const std::string& program, const std::vector<std::string>& args,
                const std::string& dir) {
  std::vector<std::string> all = {"--reuid=" + std::to_string(user.uid),
                                  "--regid=" + std::to_string(user.gid)};
  all.push_back(user.groups.empty() ? "--clear-groups" : "--groups=" + user.groups);
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(EMBLEMWRIGHT_SETPRIV, all, dir);
}

void give(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path << ": " << std::strerror(errno);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
}

// Sets fs.protected_symlinks to 1 for the test and restores it. The setting
// is the machine's, and ./test.sh runs the suites of several builds at
// once: a lock held from before the setting is read until after it is
// restored keeps a second copy of this test from reading the first one's
// value and restoring it under it.
class ProtectedSymlinks {
 public:
  ProtectedSymlinks() : lock_(::open(kLock, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (lock_ >= 0) ::flock(lock_, LOCK_EX);
    std::ifstream in(kSetting);
    std::getline(in, saved_);
    if (saved_ == "1") return;
    std::ofstream out(kSetting);
    out << "1\n";
    out.flush();
    if (!out) {
      unusable_ = "fs.protected_symlinks is " + saved_ + " and cannot be set here";
      saved_.clear();
      return;
    }
    changed_ = true;
  }
  ProtectedSymlinks(const ProtectedSymlinks&) = delete;
  ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
  ~ProtectedSymlinks() {
    if (changed_) std::ofstream(kSetting) << saved_ << "\n";
    if (lock_ >= 0) ::close(lock_);  // which releases the lock
  }
  const std::string& unusable() const noexcept { return unusable_; }

 private:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  static constexpr const char* kLock = "/tmp/emblemwright-protected-symlinks.lock";
  int lock_;
  std::string saved_, unusable_;
  bool changed_ = false;
};

// In a sticky world-writable folder, a link planted by user B that names a
// file of user A: the kernel refuses to follow it for A, and so must the
// store. A's own link there is followed as usual.
TEST(StoreFaults, LinkPlantedInAStickyFolderIsRefusedByTheKernel) {
  if (const std::string why = whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  const ProtectedSymlinks protection;
  if (!protection.unusable().empty()) GTEST_SKIP() << protection.unusable();
  struct Case {
    int line;
    User linkOwner;
    bool followed;
  };
  const Case kCases[] = {{__LINE__, kUserB, false}, {__LINE__, kUserA, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    give(dir.path(), 0, 0, 0755);
    const std::string shared = dir.file("shared"), own = dir.file("a.svg");
    std::filesystem::create_directory(shared);
    give(shared, 0, 0, 01777);
    writeFile(own, kPrevious);
    give(own, kUserA.uid, kUserA.gid, 0644);
    std::filesystem::create_symlink(own, shared + "/badge.svg");
    ASSERT_EQ(::lchown((shared + "/badge.svg").c_str(), c.linkOwner.uid, c.linkOwner.gid), 0);

    // What the user's own shell redirection meets.
    const RunResult echo = runAs(kUserA, kShell, {"-c", ": >> shared/badge.svg"}, dir.path());
    EXPECT_EQ(echo.status == 0, c.followed) << echo.err;

    const RunResult run = runAs(kUserA, kBadgeCli, {"--filename=shared/badge.svg"}, dir.path());
    if (c.followed) {
      expectSuccess(run);
      EXPECT_TRUE(readFile(own) == defaultDocument());
    } else {
      expectReport(run, "cannot open `shared/badge.svg` for writing: " + errnoMessage(EACCES));
      EXPECT_EQ(readFile(own), kPrevious);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(shared + "/badge.svg"));
    EXPECT_EQ(listDir(shared), std::vector<std::string>{"badge.svg"});
    EXPECT_EQ(statOf(own).st_uid, kUserA.uid);
  }
}

// The same, seen from the calls badge_cli makes: no readlink of the output
// name, whatever it is (no_resolve_test.cpp checks the library in-process).
TEST(StoreFaults, OutputNameIsNeverResolvedByBadgeCli) {
  const std::string strace = EMBLEMWRIGHT_STRACE;
  if (strace.empty()) GTEST_SKIP() << "strace is missing";
  TempDir dir;
  writeFile(dir.file("target.svg"), kPrevious);
  writeFile(dir.file("plain.svg"), kPrevious);
  std::filesystem::create_symlink("target.svg", dir.file("link.svg"));
  std::filesystem::create_symlink("missing.svg", dir.file("dangling.svg"));
  {
    const RunResult probe = runProgram(strace, {"-o", "/dev/null", "true"}, dir.path());
    if (probe.status != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.err;
  }
  for (const std::string name : {"plain.svg", "link.svg", "dangling.svg", "new.svg"}) {
    SCOPED_TRACE(name);
    // The leak checker cannot run under ptrace; the other runs check leaks.
    const RunResult run = runProgram(
        strace,
        {"-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=readlink,readlinkat", "-o", "trace",
         kBadgeCli, "--filename=" + name},
        dir.path());
    expectSuccess(run);
    std::istringstream trace(readFile(dir.file("trace")));
    for (std::string line; std::getline(trace, line);) EXPECT_EQ(line.find(name), std::string::npos) << line;
    std::filesystem::remove(dir.file("trace"));
  }
  EXPECT_TRUE(readFile(dir.file("target.svg")) == defaultDocument());
  EXPECT_TRUE(readFile(dir.file("missing.svg")) == defaultDocument());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.svg")));
}

std::string aclOf(const std::string& dir, const std::string& name) {
  const RunResult run = runProgram("/usr/bin/getfacl", {"-n", "-p", name}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

std::string attributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none: " + std::string(std::strerror(errno)) + ")"
               : std::string(value, static_cast<std::size_t>(n));
}

// A file shared through an ACL keeps it, its mask and its user.* attribute;
// a folder's default ACL does not creep onto a file that had none.
TEST(StoreFaults, AclAndExtendedAttributesSurvive) {
  if (!testsupport::exists("/usr/bin/setfacl") || !testsupport::exists("/usr/bin/getfacl"))
    GTEST_SKIP() << "the acl tools are missing";
  struct Case {
    int line;
    std::string setUp;  // run in the folder holding f.svg
  };
  const Case kCases[] = {
      {__LINE__, "chmod 640 f.svg && setfacl -m u:1001:rw f.svg && setfattr -n user.note -v kept f.svg"},
      {__LINE__, "chmod 600 f.svg && setfacl -d -m u:1002:r . && setfattr -n user.note -v kept f.svg"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    writeFile(dir.file("f.svg"), kPrevious);
    const RunResult setUp = runProgram(kShell, {"-c", c.setUp}, dir.path());
    if (setUp.status != 0) GTEST_SKIP() << "no ACLs or user attributes on this file system: " << setUp.err;
    const std::string acl = aclOf(dir.path(), "f.svg");
    const mode_t mode = statOf(dir.file("f.svg")).st_mode;
    expectSuccess(runProgram(kBadgeCli, {"--filename=f.svg"}, dir.path()));
    EXPECT_TRUE(readFile(dir.file("f.svg")) == defaultDocument());
    EXPECT_EQ(aclOf(dir.path(), "f.svg"), acl);
    EXPECT_EQ(statOf(dir.file("f.svg")).st_mode, mode);
    EXPECT_EQ(attributeOf(dir.file("f.svg"), "user.note"), "kept");
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"f.svg"});
  }
}

// A root run keeps a user's file the user's, and a member of a shared group
// keeps the shared file its owner's; the owner can still write it after.
TEST(StoreFaults, OwnerAndGroupSurvive) {
  if (const std::string why = whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    int line;
    uid_t folderOwner;
    gid_t folderGroup;
    mode_t folderMode;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    bool asRoot;  // else as kMemberOf2000
  };
  const Case kCases[] = {
      {__LINE__, 1001, 1001, 0755, 1001, 1001, 0644, true},
      {__LINE__, 0, 2000, 02775, 1001, 2000, 0664, true},
      {__LINE__, 0, 2000, 0775, 1001, 2000, 0664, false},
      {__LINE__, 0, 2000, 02775, 1001, 2000, 0664, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    give(dir.path(), 0, 0, 0755);
    const std::string folder = dir.file("out"), file = folder + "/badge.svg";
    std::filesystem::create_directory(folder);
    give(folder, c.folderOwner, c.folderGroup, c.folderMode);
    writeFile(file, kPrevious);
    give(file, c.fileOwner, c.fileGroup, c.fileMode);
    const std::vector<std::string> args = {"--filename=out/badge.svg"};
    expectSuccess(c.asRoot ? runProgram(kBadgeCli, args, dir.path())
                           : runAs(kMemberOf2000, kBadgeCli, args, dir.path()));
    EXPECT_TRUE(readFile(file) == defaultDocument());
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_uid, c.fileOwner);
    EXPECT_EQ(after.st_gid, c.fileGroup);
    EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    EXPECT_EQ(runAs(kOwnerIn2000, kShell, {"-c", ": >> out/badge.svg"}, dir.path()).status, 0);
    EXPECT_EQ(listDir(folder), std::vector<std::string>{"badge.svg"});
  }
}

// Both names of a hard-linked badge show the new bytes.
TEST(StoreFaults, HardLinksShareTheNewBytes) {
  TempDir dir;
  writeFile(dir.file("e.svg"), kPrevious);
  ASSERT_EQ(::link(dir.file("e.svg").c_str(), dir.file("e2.svg").c_str()), 0);
  expectSuccess(runProgram(kBadgeCli, {"--filename=e.svg"}, dir.path()));
  EXPECT_TRUE(readFile(dir.file("e.svg")) == defaultDocument());
  EXPECT_TRUE(readFile(dir.file("e2.svg")) == defaultDocument());
  EXPECT_EQ(statOf(dir.file("e.svg")).st_nlink, 2u);
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"e.svg", "e2.svg"}));
}

// A dangling link names where the badge goes: a run that fails leaves
// nothing there, and the link stays.
TEST(StoreFaults, DanglingLinkFailureLeavesNothing) {
  TempDir icons;
  writeFile(icons.file("icon.png"), patternBytes(64 * 1024, 7));
  TempDir dir;
  std::filesystem::create_symlink("target.svg", dir.file("link.svg"));
  const RunResult run = shell(R"(ulimit -f 0 && exec "$0" "$@")",
                              {"--filename=link.svg", "--image_path=" + icons.file("icon.png")}, dir.path());
  expectReport(run, errnoMessage(EFBIG));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.svg")));
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"link.svg"});
}

// Runs badge_cli in `dir` with `args` and sends `signal` after `delay`;
// returns what the shell saw.
RunResult runAndSignal(const std::vector<std::string>& args, const std::string& dir, const char* signal,
                       std::chrono::milliseconds delay) {
  std::vector<std::string> all = {signal, std::to_string(delay.count() / 1000.0)};
  all.insert(all.end(), args.begin(), args.end());
  return shell(R"(sig=$1 delay=$2
shift 2
"$0" "$@" &
pid=$!
sleep "$delay"
kill -s "$sig" "$pid" 2>/dev/null
wait "$pid")",
               all, dir);
}

// SIGTERM and SIGHUP over a run with a large icon through a dangling link:
// the file it names is absent or complete, never cut.
TEST(StoreFaults, SignalsThroughADanglingLinkLeaveAWholeFileOrNone) {
  const LargeIcon icon(150 * 1024 * 1024);
  std::string outcomes;
  for (const char* signal : {"TERM", "HUP"}) {
    for (const double fraction : {0.3, 0.7, 0.9, 0.97}) {
      SCOPED_TRACE(std::string(signal) + " at " + std::to_string(fraction));
      TempDir dir;
      std::filesystem::create_symlink("target.svg", dir.file("link.svg"));
      const RunResult run = runAndSignal({"--image_path=" + icon.path(), "--filename=link.svg"}, dir.path(),
                                         signal, icon.after(fraction));
      const bool written = testsupport::exists(dir.file("target.svg"));
      if (written) {
        EXPECT_TRUE(sameBytes(dir.file("target.svg"), icon.reference()));
      }
      if (run.status == 0) {
        EXPECT_TRUE(written);
      }
      EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.svg")));
      const std::vector<std::string> expected = written ? std::vector<std::string>{"link.svg", "target.svg"}
                                                        : std::vector<std::string>{"link.svg"};
      EXPECT_EQ(listDir(dir.path()), expected);
      outcomes += std::string(signal) + (run.status == 0 ? ":finished " : written ? ":written " : ":none ");
    }
  }
  RecordProperty("outcomes", outcomes);
}

bool namespacesUsable(std::string& why) {
  const std::string unshare = EMBLEMWRIGHT_UNSHARE;
  if (unshare.empty()) {
    why = "unshare is missing";
    return false;
  }
  TempDir probe;
  if (runProgram(unshare, {"-rm", "true"}, probe.path()).status != 0) {
    why = "no user and mount namespaces here";
    return false;
  }
  return true;
}

// Runs `script` in user and mount namespaces of its own with $0 badge_cli,
// $1 the test folder (holding "mnt"); a status of 90 means a mount failed.
RunResult inNamespaces(const std::string& script, const std::string& dir,
                       const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-rm", kShell, "-c", script, kBadgeCli, dir};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(EMBLEMWRIGHT_UNSHARE, all, dir);
}

// A full tmpfs through a dangling link: ENOSPC, and no file left at the
// link's target.
TEST(StoreFaults, FullFileSystemThroughADanglingLinkLeavesNothing) {
  std::string why;
  if (!namespacesUsable(why)) GTEST_SKIP() << why;
  TempDir dir;
  std::filesystem::create_directory(dir.file("mnt"));
  const RunResult run = inNamespaces(R"(mount -t tmpfs -o size=256k tmpfs "$1/mnt" || exit 90
cd "$1/mnt" || exit 91
ln -s target.svg link.svg
dd if=/dev/zero of=filler bs=4096 2>/dev/null
"$0" --filename=link.svg
status=$?
ls -A > ../listing
exit $status)",
                                     dir.path(), {});
  if (run.status == 90) GTEST_SKIP() << "cannot mount a tmpfs: " << run.err;
  expectReport(run, errnoMessage(ENOSPC));
  EXPECT_EQ(readFile(dir.file("listing")), "filler\nlink.svg\n");
}

// A bind-mounted output file, the usual container pattern: it cannot be
// renamed over (EBUSY), so it is written in place.
TEST(StoreFaults, BindMountedOutputIsWrittenInPlace) {
  std::string why;
  if (!namespacesUsable(why)) GTEST_SKIP() << why;
  TempDir dir;
  std::filesystem::create_directory(dir.file("mnt"));
  writeFile(dir.file("source.svg"), kPrevious);
  const RunResult run = inNamespaces(R"(printf old > "$1/mnt/badge.svg"
mount --bind "$1/source.svg" "$1/mnt/badge.svg" || exit 90
cd "$1/mnt" && "$0" --filename=badge.svg
status=$?
ls -A > ../listing
exit $status)",
                                     dir.path(), {});
  if (run.status == 90) GTEST_SKIP() << "cannot bind-mount here: " << run.err;
  expectSuccess(run);
  EXPECT_TRUE(readFile(dir.file("source.svg")) == defaultDocument());
  EXPECT_EQ(readFile(dir.file("listing")), "badge.svg\n");
}

// In a sticky folder a member may write another user's writable file but
// not rename over it: written in place, and it stays its owner's.
TEST(StoreFaults, StickyFolderFileOfAnotherUserIsWrittenInPlace) {
  if (const std::string why = whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  give(dir.path(), 0, 0, 0755);
  const std::string folder = dir.file("sticky"), file = folder + "/badge.svg";
  std::filesystem::create_directory(folder);
  give(folder, 0, 2000, 01775);
  writeFile(file, kPrevious);
  give(file, kUserB.uid, kUserB.gid, 0666);
  EXPECT_EQ(runAs(kOwnerIn2000, kShell, {"-c", ": >> sticky/badge.svg"}, dir.path()).status, 0);
  expectSuccess(runAs(kOwnerIn2000, kBadgeCli, {"--filename=sticky/badge.svg"}, dir.path()));
  EXPECT_TRUE(readFile(file) == defaultDocument());
  EXPECT_EQ(statOf(file).st_uid, kUserB.uid);
  EXPECT_EQ(listDir(folder), std::vector<std::string>{"badge.svg"});
}

// A name of 4,090 bytes leaves no room for a temporary name beside it as a
// path; made relative to its folder it still works, and a limit that stops
// the write leaves nothing behind.
TEST(StoreFaults, LongPathKeepsItsSafety) {
  TempDir dir;
  std::string folder = dir.path();
  const std::string leaf = "badge.svg";
  constexpr std::size_t kLength = 4090;
  // Components of 200 bytes, the last one sized to land exactly.
  for (std::size_t need = kLength - folder.size() - 1 - leaf.size(); need > 0;) {
    const std::size_t component = need > 202 ? 200 : need - 1;
    folder += "/" + std::string(component, 'd');
    need -= component + 1;
  }
  const std::string path = folder + "/" + leaf;
  ASSERT_EQ(path.size(), kLength);
  std::filesystem::create_directories(folder);
  const RunResult limited = shell(R"(ulimit -f 0 && exec "$0" "$@")", {"--filename=" + path}, dir.path());
  expectReport(limited, errnoMessage(EFBIG));
  EXPECT_TRUE(listDir(folder).empty());
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "replacing" : "new");
    expectSuccess(runProgram(kBadgeCli, {"--filename=" + path}, dir.path()));
    EXPECT_TRUE(readFile(path) == defaultDocument());
    EXPECT_EQ(listDir(folder), std::vector<std::string>{leaf});
  }
}

// A temporary file that cannot be made for a reason other than the folder
// refusing entries is reported, not a silent reason to write in place.
TEST(StoreFaults, TemporaryFileErrorsAreReported) {
  // The sanitizers' runtime holds descriptors of its own and needs more to
  // report, which a limit this tight takes away.
  if (faults::kAddressSanitizer) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  TempDir dir;
  writeFile(dir.file("CLI.svg"), kPrevious);
  // Standard streams, the badge and its folder: no descriptor left for
  // the temporary file. Descriptors the test inherited are closed first.
  const RunResult run = shell(R"(exec < /dev/null 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
ulimit -n 5 && exec "$0" "$@")",
                              {}, dir.path());
  expectReport(run, "cannot replace `CLI.svg`: " + errnoMessage(EMFILE));
  EXPECT_EQ(readFile(dir.file("CLI.svg")), kPrevious);
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"CLI.svg"});
}

// A process id that has just ended.
std::string deadPid(const std::string& dir) {
  const RunResult run = runProgram(kShell, {"-c", "true & wait $!; echo $!"}, dir);
  std::string pid = run.out.substr(0, run.out.find('\n'));
  EXPECT_NE(::kill(std::stoi(pid), 0), 0);
  return pid;
}

// Temporary files of runs that were killed outright are removed by the next
// run for the same name; those of live processes and of other names stay.
TEST(StoreFaults, LeftoversOfDeadRunsAreRemoved) {
  for (const bool hadBadge : {false, true}) {
    SCOPED_TRACE(hadBadge ? "replacing" : "new");
    TempDir dir;
    const std::string dead = deadPid(dir.path()), live = std::to_string(::getpid());
    if (hadBadge) writeFile(dir.file("CLI.svg"), kPrevious);
    for (const std::string& name : std::vector<std::string>{
             ".CLI.svg.tmp-" + dead + "-0", ".CLI.svg.tmp-" + dead + "-7", ".CLI.svg.tmp-" + live + "-0",
             ".other.svg.tmp-" + dead + "-0", ".CLI.svg.tmp-notes"})
      writeFile(dir.file(name), "left");
    expectSuccess(runProgram(kBadgeCli, {}, dir.path()));
    EXPECT_TRUE(readFile(dir.file("CLI.svg")) == defaultDocument());
    std::vector<std::string> expected = {"CLI.svg", ".CLI.svg.tmp-" + live + "-0",
                                         ".other.svg.tmp-" + dead + "-0", ".CLI.svg.tmp-notes"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listDir(dir.path()), expected);
  }
}

// A batch stores many badges into one directory: the directory is listed
// for leftovers once, not at every badge (which made a batch of n badges
// read n² entries), and leftovers of later names are removed all the same.
TEST(StoreFaults, BatchListsItsDirectoryOnce) {
  const std::string strace = EMBLEMWRIGHT_STRACE;
  if (strace.empty()) GTEST_SKIP() << "strace is missing";
  TempDir dir;
  const std::string dead = deadPid(dir.path()), live = std::to_string(::getpid());
  writeFile(dir.file(".b250.svg.tmp-" + dead + "-0"), "left");
  writeFile(dir.file(".b250.svg.tmp-" + live + "-0"), "left");
  std::string lines;
  for (int i = 0; i < 300; ++i) {
    lines += R"({"label": "n", "value": ")" + std::to_string(i) + R"(", "output": "b)" + std::to_string(i) +
             ".svg\"}\n";
  }
  writeFile(dir.file("lines.jsonl"), lines);
  const RunResult run = runProgram(strace,
                                   {"-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                                    "trace=getdents64", "-o", "trace", EMBLEM, "--batch", "lines.jsonl"},
                                   dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream trace(readFile(dir.file("trace")));
  int listings = 0;
  for (std::string line; std::getline(trace, line);) listings += line.find("getdents64") != std::string::npos;
  EXPECT_LE(listings, 6);
  EXPECT_FALSE(std::filesystem::exists(dir.file(".b250.svg.tmp-" + dead + "-0")));
  EXPECT_TRUE(std::filesystem::exists(dir.file(".b250.svg.tmp-" + live + "-0")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("b299.svg")));
}

// SIGKILL at points over a large badge's run may leave its temporary file
// (nothing can hold SIGKILL); the next run removes it, and the badge is
// always the previous one or the complete new one.
TEST(StoreFaults, SigkillLeftoverIsRemovedByTheNextRun) {
  const LargeIcon icon(150 * 1024 * 1024);
  std::string outcomes;
  for (const double fraction : {0.6, 0.8, 0.9, 0.95, 0.99}) {
    SCOPED_TRACE(fraction);
    TempDir dir;
    writeFile(dir.file("CLI.svg"), kPrevious);
    const RunResult run = runAndSignal({"--image_path=" + icon.path()}, dir.path(), "KILL",
                                       icon.after(fraction));
    const bool replaced = sameBytes(dir.file("CLI.svg"), icon.reference());
    EXPECT_TRUE(replaced || readFile(dir.file("CLI.svg")) == kPrevious);
    const bool leftover = listDir(dir.path()).size() > 1;
    outcomes += run.status == 0 ? "finished " : leftover ? "leftover " : replaced ? "replaced " : "killed ";
    expectSuccess(runProgram(kBadgeCli, {}, dir.path()));
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"CLI.svg"});
  }
  RecordProperty("outcomes", outcomes);
}

// A report written to a standard error file past the file size limit:
// the report is lost, but the status is still 1, not death by SIGXFSZ.
TEST(StoreFaults, ReportPastTheFileSizeLimitStillGivesStatusOne) {
  TempDir dir;
  const RunResult run = shell(R"(ulimit -f 0 && exec "$0" --width=abc 2> report.txt)", {}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(readFile(dir.file("report.txt")), "");
}

}  // namespace
