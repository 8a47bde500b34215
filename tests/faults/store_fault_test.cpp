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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

// "shared" in `dir`: root's, sticky and world-writable, as /tmp is; `dir`
// open to every user.
std::string sharedFolderIn(const TempDir& dir) {
  give(dir.path(), 0, 0, 0755);
  const std::string shared = dir.file("shared");
  std::filesystem::create_directory(shared);
  give(shared, 0, 0, 01777);
  return shared;
}

// Sets a kernel setting (fs.protected_symlinks is "fs/protected_symlinks")
// to `value` for the test and restores it. The setting is the machine's,
// and ./test.sh runs the suites of several builds at once: a lock of the
// setting's own, held from before it is read until after it is restored,
// keeps a second copy of a test from reading the first one's value and
// restoring it under it. A test that holds several takes them in one order.
class KernelSetting {
 public:
  KernelSetting(const std::string& name, const std::string& value)
      : path_("/proc/sys/" + name), lock_(lockFor(name)) {
    std::ifstream in(path_);
    std::getline(in, saved_);
    if (saved_ == value) return;
    std::ofstream out(path_);
    out << value << "\n";
    out.flush();
    if (!out) {
      unusable_ = name + " is " + saved_ + " and cannot be set to " + value + " here";
      return;
    }
    changed_ = true;
  }
  KernelSetting(const KernelSetting&) = delete;
  KernelSetting& operator=(const KernelSetting&) = delete;
  ~KernelSetting() {
    if (changed_) std::ofstream(path_) << saved_ << "\n";
    if (lock_ >= 0) ::close(lock_);  // which releases the lock
  }
  const std::string& unusable() const noexcept { return unusable_; }

 private:
  static int lockFor(std::string name) {
    std::replace(name.begin(), name.end(), '/', '.');
    const int fd = ::open(("/tmp/emblemwright-" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                          0600);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
  }

  std::string path_;
  int lock_;
  std::string saved_, unusable_;
  bool changed_ = false;
};

// In a sticky world-writable folder, a link planted by user B that names a
// file of user A: the kernel refuses to follow it for A, and so must the
// store. A's own link there is followed as usual.
TEST(StoreFaults, LinkPlantedInAStickyFolderIsRefusedByTheKernel) {
  if (const std::string why = whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  const KernelSetting protection("fs/protected_symlinks", "1");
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
    const std::string shared = sharedFolderIn(dir), own = dir.file("a.svg");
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

// With fs.protected_regular and fs.protected_fifos set, the kernel refuses
// `echo x > name` when `name`, in a sticky world-writable folder such as
// /tmp, is a regular file or FIFO of someone who is neither the caller nor
// the folder's owner: a file planted for a victim's badge. emblem must be
// refused the same (and so never make root's badge the planter's by giving
// a renamed file the planted file's owner), while a user's own file there,
// and a file in a folder that is not sticky, are written as before.
TEST(StoreFaults, FilesPlantedInASharedFolderAreRefusedByTheKernel) {
  if (const std::string why = whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  const KernelSetting regular("fs/protected_regular", "1");
  if (!regular.unusable().empty()) GTEST_SKIP() << regular.unusable();
  const KernelSetting fifos("fs/protected_fifos", "1");
  if (!fifos.unusable().empty()) GTEST_SKIP() << fifos.unusable();
  const std::string kPlanted = "planted by B";
  enum class Writer { userA, root };
  enum class Kind { file, fifo, fileThroughLink };
  struct Case {
    int line;
    Writer writer;
    Kind kind;
    User owner;  // of the file in the shared folder
    bool refused;
  };
  const Case kCases[] = {
      {__LINE__, Writer::userA, Kind::file, kUserB, true},
      {__LINE__, Writer::userA, Kind::fifo, kUserB, true},
      {__LINE__, Writer::root, Kind::file, kUserB, true},
      {__LINE__, Writer::root, Kind::fifo, kUserB, true},
      // A's own link names the planted file: the kernel's rule applies where
      // the link leads.
      {__LINE__, Writer::userA, Kind::fileThroughLink, kUserB, true},
      {__LINE__, Writer::userA, Kind::file, kUserA, false},
      {__LINE__, Writer::root, Kind::file, User{0, 0, ""}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const std::string shared = sharedFolderIn(dir), own = dir.file("own");
    std::filesystem::create_directory(own);
    give(own, kUserA.uid, kUserA.gid, 0755);
    const std::string planted = shared + "/badge.svg";
    // Made anew before each writer: with the settings on, even the test
    // (root) may not rewrite it in place.
    auto plant = [&] {
      std::filesystem::remove(planted);
      if (c.kind == Kind::fifo) {
        ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0) << std::strerror(errno);
      } else {
        writeFile(planted, kPlanted);
      }
      give(planted, c.owner.uid, c.owner.gid, 0666);
    };
    std::string name = "shared/badge.svg";
    if (c.kind == Kind::fileThroughLink) {
      std::filesystem::create_symlink(planted, own + "/badge.svg");
      ASSERT_EQ(::lchown((own + "/badge.svg").c_str(), kUserA.uid, kUserA.gid), 0);
      name = "own/badge.svg";
    }
    // A reader on the FIFO, as the planter would keep one: it gets nothing.
    // A writer that was refused never let it see an end; an open without
    // O_CREAT (dd's nocreat, not waiting for a reader) does.
    const std::string script = c.kind == Kind::fifo ? R"(cat shared/badge.svg > own/captured &
reader=$!
"$@"
status=$?
while kill -0 $reader 2> /dev/null; do
  dd if=/dev/null of=shared/badge.svg conv=nocreat,notrunc oflag=nonblock status=none 2> /dev/null
  sleep 0.01
done
exit $status)"
                                                    : R"("$@")";
    std::vector<std::string> args = {"-c", script, "sh"};
    // What `>` meets, then what emblem does.
    for (const std::string& program : {std::string("redirect"), std::string("emblem")}) {
      SCOPED_TRACE(program);
      plant();
      std::vector<std::string> all = args;
      if (program == "redirect") {
        all.insert(all.end(), {kShell, "-c", ": > \"$0\"", name});
      } else {
        // --verbose: the two-line report, raise site and all.
        all.insert(all.end(), {EMBLEM, "--verbose", "build", "passing", "-o", name});
      }
      const RunResult run = c.writer == Writer::root ? runProgram(kShell, all, dir.path())
                                                     : runAs(kUserA, kShell, all, dir.path());
      if (program == "redirect") {
        EXPECT_EQ(run.status != 0, c.refused) << run.err;
        continue;
      }
      if (c.refused) {
        expectReport(run, "cannot open `" + name + "` for writing: " + errnoMessage(EACCES));
        if (c.kind == Kind::fifo) {
          EXPECT_EQ(readFile(own + "/captured"), "");
        } else {
          EXPECT_EQ(readFile(planted), kPlanted);
        }
      } else {
        expectSuccess(run);
        EXPECT_EQ(readFile(planted).rfind("<svg ", 0), 0u);
      }
      EXPECT_EQ(statOf(planted).st_uid, c.owner.uid);
      EXPECT_EQ(listDir(shared), std::vector<std::string>{"badge.svg"});
    }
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

// Two emblem runs at once on a hard-linked name, which is written in place:
// each waits for the other to finish, so the file always ends as one whole
// badge, whichever came last, never a mix of the two cut at either length.
// Started together the two rarely meet inside their few microseconds in
// place, so rows also hold the first run between its write and its cut
// (strace delays the cut) and start the second once the first has written.
TEST(StoreFaults, TwoWritersInPlaceLeaveOneWholeBadge) {
  const std::string strace = EMBLEMWRIGHT_STRACE;
  TempDir dir;
  writeFile(dir.file("e.svg"), kPrevious);
  ASSERT_EQ(::link(dir.file("e.svg").c_str(), dir.file("e2.svg").c_str()), 0);
  // Badges of different lengths, so that a cut at the wrong one shows.
  const std::vector<std::string> shortBadge = {"a", "b"};
  const std::vector<std::string> longBadge = {"a much longer label", "and a much longer value"};
  for (const auto* texts : {&shortBadge, &longBadge}) {
    const RunResult run = runProgram(EMBLEM, {(*texts)[0], (*texts)[1], "-o", "-"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    writeFile(dir.file(texts == &shortBadge ? "short.ref" : "long.ref"), run.out);
  }
  struct Case {
    int line;
    int rounds;
    bool holdTheFirst;
  };
  const Case kCases[] = {{__LINE__, 200, false}, {__LINE__, 5, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    if (c.holdTheFirst && strace.empty()) GTEST_SKIP() << "strace is missing";
    const std::string first = c.holdTheFirst
                                  ? "\"$1\" -f -qq -o /dev/null -E ASAN_OPTIONS=detect_leaks=0 "
                                    "-e trace=ftruncate -e inject=ftruncate:delay_enter=300000 \"$0\""
                                  : "\"$0\"";
    const std::string untilWritten = c.holdTheFirst
                                         ? "until cmp -s -n 60 e.svg long.ref; do sleep 0.002; done\n"
                                         : "";
    const RunResult rounds = runProgram(kShell,
                                        {"-c", R"(bad=0
i=0
while [ $i -lt $2 ]; do
  )" + first + R"( "a much longer label" "and a much longer value" -o e.svg & first=$!
  )" + untilWritten + R"(  "$0" a b -o e.svg & second=$!
  wait $first || bad=$((bad + 1000))
  wait $second || bad=$((bad + 1000))
  cmp -s e.svg short.ref || cmp -s e.svg long.ref || bad=$((bad + 1))
  printf old > e.svg
  i=$((i + 1))
done
echo $bad)",
                                         EMBLEM, strace, std::to_string(c.rounds)},
                                        dir.path());
    EXPECT_EQ(rounds.status, 0) << rounds.err;
    EXPECT_EQ(rounds.out, "0\n") << "rounds that left a file neither badge (thousands: a failed run)";
    EXPECT_EQ(statOf(dir.file("e.svg")).st_nlink, 2u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"e.svg", "e2.svg", "long.ref", "short.ref"}));
  }
}

// `-o /dev/stdout` (or another name of standard output or error) while
// that stream is a regular file: the badge goes where the stream is, as
// with `-o -`, so what the caller wrote before and after stays in the file.
// Renaming over the file, as for any other name, would leave the caller's
// later output to an unlinked file; writing it from its start would cut
// what came before.
TEST(StoreFaults, StandardStreamNamedAsTheOutputKeepsTheCallersOutput) {
  TempDir dir;
  const RunResult reference = runProgram(EMBLEM, {"a", "b", "-o", "-"}, dir.path());
  ASSERT_EQ(reference.status, 0) << reference.err;
  const std::string badge = reference.out;
  struct Case {
    int line;
    std::string program, name, redirection, before;
  };
  const Case kCases[] = {
      {__LINE__, EMBLEM, "/dev/stdout", ">", ""},     {__LINE__, EMBLEM, "/dev/fd/1", ">", ""},
      {__LINE__, EMBLEM, "/proc/self/fd/1", ">", ""}, {__LINE__, EMBLEM, "/dev/stdout", ">>", "BEFORE\n"},
      {__LINE__, EMBLEM, "/dev/stderr", "2>", ""},    {__LINE__, kBadgeCli, "/dev/stdout", ">", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    writeFile(dir.file("f"), c.before);
    const std::string stream = c.redirection == "2>" ? " >&2" : "";
    const bool badgeCli = c.program == kBadgeCli;
    const std::string run = badgeCli ? R"("$0" "--filename=$1")" : R"("$0" a b -o "$1")";
    const RunResult result = runProgram(
        kShell,
        {"-c",
         "{ echo HEADER" + stream + "; " + run + "; echo FOOTER" + stream + "; } " + c.redirection + " f",
         c.program, c.name},
        dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(readFile(dir.file("f")) ==
                c.before + "HEADER\n" + (badgeCli ? defaultDocument() : badge) + "FOOTER\n")
        << readFile(dir.file("f"));
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"f"});
  }
}

// The peak resident memory, in KiB, of badge_cli run with `args` in `dir`,
// and the status it ended with. A child's peak counts the pages it shared
// with this process before its exec, so the caller compares it with this
// process's own peak.
struct PeakRun {
  int status = -1;
  long peakKiB = 0;
};
PeakRun runMeasuringPeak(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> all = {kBadgeCli};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  PeakRun result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakKiB = usage.ru_maxrss;
  }
  return result;
}

long ownPeakKiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A badge with a large icon over a hard-linked file, which is written in
// place: the document must be whole before a byte of the file changes, but
// it is made in an unnamed file beside it and copied in, so memory does not
// grow with the icon (it was 2.3 times the icon). Both names show the new
// badge, and nothing else is left in the folder.
TEST(StoreFaults, InPlaceWriteOfALargeIconKeepsMemoryFlat) {
  const LargeIcon icon(200 * 1024 * 1024);
  TempDir dir;
  writeFile(dir.file("e.svg"), kPrevious);
  ASSERT_EQ(::link(dir.file("e.svg").c_str(), dir.file("e2.svg").c_str()), 0);
  const PeakRun run = runMeasuringPeak({"--image_path=" + icon.path(), "--filename=e.svg"}, dir.path());
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(sameBytes(dir.file("e.svg"), icon.reference()));
  EXPECT_TRUE(sameBytes(dir.file("e2.svg"), icon.reference()));
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"e.svg", "e2.svg"}));
  RecordProperty("peak KiB", std::to_string(run.peakKiB));
  // The sanitizers keep freed memory aside for a while, on purpose.
  if (faults::kAddressSanitizer) return;
  EXPECT_LT(run.peakKiB - ownPeakKiB(), 16 * 1024) << "peak " << run.peakKiB << " KiB";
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

// Runs `script` in user and mount namespaces of its own with $0 `program`
// (badge_cli unless named), $1 the test folder (holding "mnt"); a status of
// 90 means a mount failed.
RunResult inNamespaces(const std::string& script, const std::string& dir,
                       const std::vector<std::string>& args, const std::string& program = kBadgeCli) {
  std::vector<std::string> all = {"-rm", kShell, "-c", script, program, dir};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(EMBLEMWRIGHT_UNSHARE, all, dir);
}

// Runs `run` (a shell command; $0 `program`, $2 the previous badge) in a
// small tmpfs of its own, mounted on "mnt" of `dir`, after `setUp` and with
// the rest of its room filled; leaves its listing in "listing" and the file
// b.svg in "after". A status of 90 means the mount failed.
RunResult onAFullFileSystem(const TempDir& dir, const std::string& setUp, const std::string& run,
                            const std::string& program) {
  std::filesystem::create_directory(dir.file("mnt"));
  return inNamespaces(R"(mount -t tmpfs -o size=256k tmpfs "$1/mnt" || exit 90
cd "$1/mnt" || exit 91
)" + setUp + R"(
dd if=/dev/zero of=filler bs=4096 2>/dev/null
)" + run + R"(
status=$?
ls -A > ../listing
cat b.svg > ../after 2> /dev/null
exit $status)",
                      dir.path(), {kPrevious}, program);
}

// A full tmpfs through a dangling link: ENOSPC, and no file left at the
// link's target.
TEST(StoreFaults, FullFileSystemThroughADanglingLinkLeavesNothing) {
  std::string why;
  if (!namespacesUsable(why)) GTEST_SKIP() << why;
  TempDir dir;
  const RunResult run = onAFullFileSystem(dir, "ln -s target.svg link.svg", R"("$0" --filename=link.svg)",
                                          kBadgeCli);
  if (run.status == 90) GTEST_SKIP() << "cannot mount a tmpfs: " << run.err;
  expectReport(run, errnoMessage(ENOSPC));
  EXPECT_EQ(readFile(dir.file("listing")), "filler\nlink.svg\n");
}

// A disk with room for the new badge only in place of the old one: the old
// badge is kept (the new one might not have fitted after all), and the
// message says that the replacement failed, naming the file, as emblem's
// other messages about its output do.
TEST(StoreFaults, NoRoomBesideTheOldBadgeIsReportedAsAFailedReplacement) {
  std::string why;
  if (!namespacesUsable(why)) GTEST_SKIP() << why;
  TempDir dir;
  const RunResult run = onAFullFileSystem(dir, R"(printf '%s' "$2" > b.svg)",
                                          R"("$0" --verbose build passing -o b.svg)", EMBLEM);
  if (run.status == 90) GTEST_SKIP() << "cannot mount a tmpfs: " << run.err;
  expectReport(run, "cannot replace `b.svg`: " + errnoMessage(ENOSPC));
  EXPECT_EQ(readFile(dir.file("after")), kPrevious);
  EXPECT_EQ(readFile(dir.file("listing")), "b.svg\nfiller\n");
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

// The folder is listed in a small piece first and in large ones once it
// fills that: a leftover is found wherever the listing puts it, in folders
// of sizes on both sides of the first piece and over several large ones.
TEST(StoreFaults, LeftoversAreFoundInFoldersOfEverySize) {
  for (const int others : {0, 12, 25, 40, 80, 3000}) {
    SCOPED_TRACE(others);
    TempDir dir;
    const std::string dead = deadPid(dir.path());
    for (int i = 0; i < others; ++i) writeFile(dir.file("other-badge-" + std::to_string(i) + ".svg"), "x");
    writeFile(dir.file(".CLI.svg.tmp-" + dead + "-0"), "left");
    expectSuccess(runProgram(kBadgeCli, {}, dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir.file(".CLI.svg.tmp-" + dead + "-0")));
    EXPECT_EQ(listDir(dir.path()).size(), static_cast<std::size_t>(others) + 1);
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

// Lines for a batch: `count` badges into the folder "out", each value
// `prefix` and the line's number.
std::string batchLines(int count, const std::string& prefix = "") {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += R"({"label": "n", "value": ")" + prefix + std::to_string(i) + R"(", "output": "out/)" +
             std::to_string(i) + ".svg\"}\n";
  }
  return lines;
}

// What an interrupted batch leaves in "out": whole badges only, no
// temporary file. Returns how many badges hold a value starting with
// `prefix`.
std::size_t expectWholeBadgesOnly(const std::string& folder, const std::string& prefix = "") {
  std::size_t withPrefix = 0;
  for (const std::string& name : listDir(folder)) {
    SCOPED_TRACE(name);
    EXPECT_NE(name.front(), '.');
    const std::string badge = readFile(folder + "/" + name);
    EXPECT_EQ(badge.rfind("<svg ", 0), 0u);
    EXPECT_TRUE(badge.ends_with("</svg>"));
    const std::string value = ">" + prefix + name.substr(0, name.find('.')) + "<";
    withPrefix += badge.find(value) != std::string::npos;
  }
  return withPrefix;
}

// Makes the folder "out" of `dir` anew, empty, or, for a run that replaces
// badges, holding those the batch `lines` writes.
void emptyOutFolder(const TempDir& dir, const std::string& lines) {
  std::filesystem::remove_all(dir.file("out"));
  std::filesystem::create_directory(dir.file("out"));
  if (lines.empty()) return;
  const RunResult run = runProgram(EMBLEM, {"--batch", lines}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
}

// A batch stores its badges one after another in one process, holding
// interrupts only while a file is incomplete. A signal that arrives while
// the 50th badge's temporary file is written (strace injects it there; it
// is delivered as that write returns) waits until that badge is whole and
// renamed into place, then ends the run as the signal would: Ctrl-C with
// its message and status 1, SIGTERM and SIGHUP by their default action.
// Exactly 50 new badges are there, each whole, and no temporary file.
TEST(StoreFaults, InterruptedBatchLeavesWholeBadgesOnly) {
  const std::string strace = EMBLEMWRIGHT_STRACE;
  if (strace.empty()) GTEST_SKIP() << "strace is missing";
  TempDir dir;
  writeFile(dir.file("new.jsonl"), batchLines(100));
  writeFile(dir.file("old.jsonl"), batchLines(100, "old"));
  struct Case {
    int line;
    const char* signal;
    bool replacing;  // else into an empty folder
    int status;
    std::string err;  // how standard error ends
  };
  const Case kCases[] = {
      {__LINE__, "SIGINT", false, 1, "SIGINT: Interrupted by Ctrl-C.\n"},
      {__LINE__, "SIGTERM", false, 128 + SIGTERM, ""},
      {__LINE__, "SIGHUP", false, 128 + SIGHUP, ""},
      {__LINE__, "SIGINT", true, 1, "SIGINT: Interrupted by Ctrl-C.\n"},
      {__LINE__, "SIGTERM", true, 128 + SIGTERM, ""},
  };
  const std::vector<std::string> tracing = {"-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=write"};
  auto prepare = [&](bool replacing) { emptyOutFolder(dir, replacing ? "old.jsonl" : ""); };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Which write is the 50th badge's temporary file, from a run that is
    // not interrupted: every write of the run counts, the sanitizers' own
    // included, and a replacing batch writes its first badge twice, as it
    // tries the name as new before it finds the old badge.
    prepare(c.replacing);
    std::vector<std::string> probe = tracing;
    probe.insert(probe.end(), {"-y", "-o", "probe", EMBLEM, "--batch", "new.jsonl"});
    ASSERT_EQ(runProgram(strace, probe, dir.path()).status, 0);
    const int wanted = c.replacing ? 51 : 50;
    int writes = 0, temporaryWrites = 0;
    std::istringstream trace(readFile(dir.file("probe")));
    for (std::string line; std::getline(trace, line) && temporaryWrites < wanted;) {
      if (line.rfind("write(", 0) != 0) continue;
      ++writes;
      // A temporary file (".0.svg.tmp-…") or an unnamed one ("#1234").
      temporaryWrites += line.find("/out/.") != std::string::npos || line.find("/out/#") != std::string::npos;
    }
    ASSERT_EQ(temporaryWrites, wanted);
    const std::string when = std::to_string(writes);
    prepare(c.replacing);
    std::vector<std::string> injected = tracing;
    injected.insert(injected.end(), {"-o", "/dev/null", "-e",
                                     "inject=write:signal=" + std::string(c.signal) + ":when=" + when, EMBLEM,
                                     "--batch", "new.jsonl"});
    const RunResult run = runProgram(strace, injected, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.err)) << run.err;
    EXPECT_EQ(run.err.find(" written, "), std::string::npos) << run.err;
    EXPECT_EQ(expectWholeBadgesOnly(dir.file("out")), 50u);
    EXPECT_EQ(listDir(dir.file("out")).size(), c.replacing ? 100u : 50u);
  }
}

// The system calls a batch makes, counted by name, from strace's record.
std::map<std::string, int> callsOfBatch(const std::string& strace, const std::string& dir,
                                        const std::string& lines) {
  const RunResult run = runProgram(
      strace, {"-qq", "-o", "calls", "-E", "ASAN_OPTIONS=detect_leaks=0", EMBLEM, "--batch", lines}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // Memory the allocator maps is not the store's doing.
  const std::vector<std::string> kMemory = {"brk", "madvise", "mmap", "mprotect", "mremap", "munmap"};
  std::map<std::string, int> counts;
  std::istringstream trace(readFile(dir + "/calls"));
  // A sanitizer's runtime reads /proc/self/maps as it starts, a number of
  // times that varies with the shared libraries mapped: neither those
  // opens nor the reads and closes of what they opened are the store's.
  std::string runtimeFile;  // "3" while the runtime has a file open
  for (std::string line; std::getline(trace, line);) {
    const std::size_t open = line.find('(');
    if (open == std::string::npos || open == 0) continue;
    const std::string call = line.substr(0, open);
    if (call == "open" && line.find("(\"/proc/self/") == open) {
      runtimeFile = line.substr(line.rfind(' ') + 1);
      continue;
    }
    if (!runtimeFile.empty() && line.compare(open + 1, runtimeFile.size() + 1, runtimeFile + ",") == 0)
      continue;
    if (!runtimeFile.empty() && line.starts_with("close(" + runtimeFile + ")")) {
      runtimeFile.clear();
      continue;
    }
    if (std::find(kMemory.begin(), kMemory.end(), call) == kMemory.end()) ++counts[call];
  }
  return counts;
}

// What a batch's store costs per badge, as the difference between a batch
// of 200 badges and one of 100 (the start-up and the end cancel): a new
// badge takes the least that storing a file safely takes, a file made
// without a name, written, given its name and closed, and nothing else; a
// replaced one no signal set-up, no process id, no second look at its
// folder and no probe before it is opened.
TEST(StoreFaults, BatchSystemCallsPerBadge) {
  const std::string strace = EMBLEMWRIGHT_STRACE;
  if (strace.empty()) GTEST_SKIP() << "strace is missing";
  TempDir dir;
  writeFile(dir.file("100.jsonl"), batchLines(100));
  writeFile(dir.file("200.jsonl"), batchLines(200));
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing" : "new");
    std::map<std::string, int> perBadge[2];
    for (int run = 0; run < 2; ++run) {
      const std::string lines = run == 0 ? "100.jsonl" : "200.jsonl";
      emptyOutFolder(dir, replacing ? lines : "");
      perBadge[run] = callsOfBatch(strace, dir.path(), lines);
    }
    std::map<std::string, int> added;
    for (const auto& [call, count] : perBadge[1]) {
      const int more = count - perBadge[0][call];
      if (more != 0) added[call] = more;
    }
    if (!replacing) {
      // An unnamed file made, written, given its name and closed.
      EXPECT_EQ(added, (std::map<std::string, int>{
                           {"close", 100}, {"linkat", 100}, {"openat", 100}, {"write", 100}}));
    } else {
      for (const char* call : {"rt_sigaction", "rt_sigprocmask", "getpid", "renameat2", "lstat"})
        EXPECT_EQ(added.count(call), 0u) << call;
      EXPECT_EQ(added["openat"], 200) << "the badge and its temporary file only";
    }
  }
}

// Between two badges a batch holds nothing: one waiting for its next line
// ends at a signal at once, not when the line comes.
TEST(StoreFaults, BatchWaitingForInputEndsAtASignal) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  writeFile(dir.file("lines.jsonl"), batchLines(5));
  // The producer keeps the pipe open for a minute: a batch that ignored the
  // signal would end only then, with status 0.
  const RunResult run = runProgram(kShell,
                                   {"-c", R"sh(mkfifo in
(cat lines.jsonl; exec sleep 60) > in 2> /dev/null &
producer=$!
"$0" --batch in &
pid=$!
while [ "$(ls out | wc -l)" -lt 5 ]; do sleep 0.05; done
kill -s TERM "$pid"
wait "$pid"
status=$?
kill "$producer"
exit $status)sh",
                                    EMBLEM},
                                   dir.path());
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_EQ(expectWholeBadgesOnly(dir.file("out")), 5u);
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
