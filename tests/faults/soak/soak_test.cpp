// Soak: random parameter lists from a seeded generator through the real
// badge_cli, several processes at a time. Every run must end with status 0,
// nothing printed and at most one file changed, holding a well-formed
// document; or with status 1, a report whose raise site and message are one
// of the known failures, and the folder exactly as it was. No run may leave
// a temporary file.
//
// EMBLEMWRIGHT_SOAK_RUNS (default 400), EMBLEMWRIGHT_SOAK_SEED (default 1)
// and EMBLEMWRIGHT_SOAK_JOBS (default: up to 4 at a time) steer it; a
// failure prints the seed and the parameters, quoted for a shell.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fault_support.hpp"
#include "files.hpp"
#include "xml_reader.hpp"

// One loop in the test body drives one or more Worker objects, each with at most one child process
// at a time. A Worker draws a parameter list from its own Generator, spawns the program in a
// private folder and, once waitpid reports that child, compares the folder with the snapshot taken
// at construction. Status 0 is judged by checkSuccess, status 1 by knownFailure, and a changed
// folder is put back before the next start. The calls must alternate start, waitpid, finish,
// because finish reads the logs and parameters the latest start left. Only the tally is shared
// between Workers.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Stands in CLI.svg before each run, so a run that stores its own badge there shows up as a change
// against the snapshot.
const std::string kPrevious = "<svg>the badge from the last run</svg>";

// An unset or empty variable gives the fallback. Parsing stops at the first character that is not
// a digit, so "12x" counts as 12 and "abc" as 0, not as the fallback.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// The generator. Its reductions are its own, not std::uniform_*, whose
// results differ between standard libraries: a seed names the same runs
// everywhere. No generated text holds a '/', so whatever a parameter ends
// up as, it names nothing outside the run's folder but the fixed paths
// below.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  // Gives 0 to 7 options. Some forms in addOption take two arguments, so a list can hold up to 14
  // entries.
  std::vector<std::string> params() {
    std::vector<std::string> out;
    for (std::uint64_t n = below(8); n > 0; --n) addOption(out);
    return out;
  }

 private:
  // Uses one draw of the engine for a result from 0 to bound - 1; a bound of 0 would divide by
  // zero. Since each choice consumes draws, adding, removing or reordering calls changes which
  // runs a seed names.
  std::uint64_t below(std::uint64_t bound) { return random_() % bound; }
  // N is deduced from the array, so a list can grow without a count to update. Its length is the
  // divisor of the draw, though, so a longer list also changes the runs of existing seeds.
  template <std::size_t N>
  std::string pick(const char* const (&list)[N]) {
    return list[below(N)];
  }

  std::string text() {
    // The pieces include markup characters, multi-byte UTF-8, control characters and the byte
    // 0xff, which is not valid UTF-8. None holds a NUL, which would cut an argument short, and
    // none holds a dot, so a file name made from them cannot match looksTemporary by chance.
    static const char* const kPieces[] = {"a",
                                          "Z",
                                          "0",
                                          "9",
                                          " ",
                                          "\t",
                                          "\n",
                                          "-",
                                          "_",
                                          "=",
                                          ":",
                                          "\"",
                                          "'",
                                          "<",
                                          ">",
                                          "&",
                                          "#",
                                          "%",
                                          "\\",
                                          "\xc3\xa9",
                                          "\xe6\x97\xa5\xe6\x9c\xac",
                                          "\xe2\x9d\xa4",
                                          "\x01",
                                          "\x7f",
                                          "\xff",
                                          "--",
                                          "&amp;",
                                          "]]>"};
    // Of 100 rolls, 0 to 84 give up to 11 pieces, 85 to 98 up to 59, and 99 gives 2100 to 2199. A
    // piece is at least one byte, so that last case is well over 2000 bytes long and reaches the
    // handling of overlong names and messages.
    const std::uint64_t roll = below(100);
    const std::uint64_t length = roll < 85 ? below(12) : roll < 99 ? below(60) : 2100 + below(100);
    std::string out;
    for (std::uint64_t i = 0; i < length; ++i) out += pick(kPieces);
    return out;
  }

  // Two times in three the result comes from the list, which brackets the signed 64-bit limits:
  // 9223372036854775807 fits and 9223372036854775808 does not. Otherwise it is 1 to 22 characters,
  // each a digit or, one time in 11, an underscore, with a minus sign in front one time in four.
  std::string number() {
    static const char* const kNumbers[] = {"0",
                                           "1",
                                           "7",
                                           "20",
                                           "120",
                                           "-5",
                                           "+7",
                                           "1_000",
                                           "007",
                                           "12_",
                                           "abc",
                                           "12px",
                                           " 12",
                                           "_1",
                                           "0x10",
                                           "1.5",
                                           "9223372036854775807",
                                           "9223372036854775808",
                                           "-9223372036854775808",
                                           "-9223372036854775809",
                                           "4611686018427387904",
                                           "99999999999999999999x"};
    if (below(3) != 0) return pick(kNumbers);
    std::string out = below(4) == 0 ? "-" : "";
    for (std::uint64_t n = 1 + below(22); n > 0; --n)
      out += static_cast<char>(below(11) == 10 ? '_' : '0' + below(10));
    return out;
  }

  // Picks a value that suits the key, so that many runs get past parsing and reach the store.
  std::string valueFor(const std::string& key) {
    static const char* const kFilenames[] = {
        "CLI.svg", "out.svg", "sub/out.svg",      "missing/out.svg", "sub",       "sub/",
        ".",       "a b.svg", "\xe6\x97\xa5.svg", "/dev/null",       "/dev/full", "icon.png"};
    static const char* const kIcons[] = {"icon.png", "empty.png", "missing.png", "sub",
                                         ".",        "/dev/null", "CLI.svg"};
    static const char* const kStyles[] = {"plastic", "flat square", "square",
                                          "flat",    "PLASTIC",     "squareplastic"};
    static const char* const kColours[] = {"#555", "#4c1", "#fff", "red", "url(#x)", "#e0e0e0"};
    // One value in ten ignores the key, which puts arbitrary text into numbers, styles and file
    // names too.
    if (below(10) == 0) return text();
    if (key == "filename") return pick(kFilenames);
    if (key == "image_path") return pick(kIcons);
    if (key == "style") return pick(kStyles);
    if (key == "width" || key == "height" || key == "font_size") return number();
    // Matches the four keys that contain "color" plus image_color's own spelling; "colour" does
    // not match and falls through to free text, as do label, value and font.
    if (key.find("color") != std::string::npos) return pick(kColours);
    return text();
  }

  void addOption(std::vector<std::string>& out) {
    static const char* const kKeys[] = {"filename",
                                        "width",
                                        "height",
                                        "label",
                                        "value",
                                        "label_color",
                                        "label_text_color",
                                        "value_color",
                                        "value_text_color",
                                        "image_path",
                                        "image_color",
                                        "font",
                                        "font_size",
                                        "style",
                                        "Label",
                                        "colour",
                                        ""};
    const std::string key = pick(kKeys);
    const std::string value = valueFor(key);
    // Cases 0 to 8 have one chance in 12 each, and the default, the plain "--key=value" form, has
    // the remaining three, a quarter of all options. The others vary the separator, put the value
    // in an argument of its own, leave out the key or the value, or shorten the key behind a
    // single dash.
    switch (below(12)) {
      case 0: out.push_back("--" + key + ":" + value); break;
      case 1:
        out.push_back("--" + key + "=");
        out.push_back(value);
        break;
      case 2:
        out.push_back("--" + key + ":");
        out.push_back(value);
        break;
      case 3: out.push_back("--" + key + " = " + value); break;
      case 4: out.push_back("--" + key); break;
      case 5: out.push_back(value); break;
      case 6: out.push_back("-" + key.substr(0, below(4)) + (below(2) ? "=" + value : "")); break;
      case 7: out.push_back("  --\"" + key + "\"=" + value); break;
      case 8: out.push_back(below(2) ? "--" : "-"); break;
      default: out.push_back("--" + key + "=" + value); break;
    }
  }

  std::mt19937_64 random_;
};

// Each parameter gets a leading blank and single quotes. A quote inside closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'; everything else, newlines included,
// stands unchanged.
std::string shellQuoted(const std::vector<std::string>& params) {
  std::string out;
  for (const std::string& p : params) {
    out += " '";
    for (char c : p) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    out += '\'';
  }
  return out;
}

// Every file (with its bytes) and folder (as "name/") under `root`.
std::map<std::string, std::string> snapshot(const std::string& root) {
  // Keyed by path relative to the root, so two snapshots compare with == or != whatever order the
  // directory iterator used. The slash after a folder's name makes a file and a folder of the same
  // name different entries.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    entries[entry.is_directory() ? name + "/" : name] = entry.is_directory()
                                                            ? ""
                                                            : readFile(entry.path().string());
  }
  return entries;
}

// What a status-1 run may say: the raise site's operation and the message
// with its type, as the second part of the report.
bool knownFailure(const faults::Report& report) {
  static const std::regex kSiteLine(R"(^[A-Za-z0-9_.]+\([0-9]+\) +[A-Za-z]+$)");
  // The whole line must match: a file name, a line number in parentheses, blanks and the
  // operation. The subtraction below then takes procname to be the end of that line.
  if (!std::regex_match(report.siteLine, kSiteLine)) return false;
  // The operation starts in column 26, or after one blank when the site is longer.
  const std::size_t at = report.siteLine.size() - report.procname.size();
  // Offset 25 is column 26. A ten-character site is thus followed by 15 blanks, while a
  // 30-character site puts the operation at offset 31, where offset 29 must be the site's last
  // character and not a second blank.
  if (at != 25 && !(at > 25 && report.siteLine[at - 2] != ' ')) return false;
  const std::string head = "Error: unhandled exception: ";
  // Compares the whole remainder of the report, final newline included, so extra output after the
  // message makes the report unknown.
  auto is = [&](const std::string& message) { return report.rest == head + message + "\n"; };
  const std::string& p = report.procname;
  // The rejected text is random, so only the start and the end of the message are checked. The
  // size test comes first because both parts contain the same blank: without it "invalid integer:
  // [ValueError]" could match with that blank counted twice, and a short remainder would make the
  // offset wrap below zero.
  if (p == "parseInt") {
    const std::string tail = " [ValueError]\n";
    const std::string invalid = head + "invalid integer: ";
    return is(" [ValueError]") ||  // a message too long for the report is left out
           (report.rest.rfind(invalid, 0) == 0 && report.rest.size() >= invalid.size() + tail.size() &&
            report.rest.compare(report.rest.size() - tail.size(), tail.size(), tail) == 0);
  }
  if (p == "integerOutOfRangeError") return is("Parsed integer outside of valid range [ValueError]");
  if (p == "sysFatal") return is("over- or underflow [OverflowError]");
  if (p == "fsWriteData") return is("cannot write to stream [IOError]");
  if (p == "raiseEIO") {
    if (is(" [IOError]")) return true;  // a message too long for the report is left out
    // "errno: N `text`" alone for a failed write; an open failure names
    // the file first, as "cannot open icon `PATH`: " or
    // "cannot open `PATH` for writing: ".
    auto hasPrefix = [&](const std::string& prefix) { return report.rest.rfind(head + prefix, 0) == 0; };
    // The two prefixes exclude each other, since "cannot open " is followed either by "icon" or
    // directly by the backquote. Each is paired below with its own ending, so an icon failure
    // worded "for writing" is rejected.
    const bool icon = hasPrefix("cannot open icon `"), output = hasPrefix("cannot open `");
    // The system errors accepted here; a run that fails with any other errno is reported as
    // unknown. ENOSPC, for instance, is what writing to /dev/full gives.
    for (int error : {ENOENT, EISDIR, ENOTDIR, ENOSPC, ENAMETOOLONG}) {
      const std::string tail = faults::errnoMessage(error) + " [IOError]\n";
      if (is(faults::errnoMessage(error) + " [IOError]")) return true;
      for (const std::string& opening : {std::string("`: "), std::string("` for writing: ")}) {
        const std::string ending = opening + tail;
        const bool named = opening == "`: " ? icon : output;
        if (named && report.rest.size() >= ending.size() &&
            report.rest.compare(report.rest.size() - ending.size(), ending.size(), ending) == 0)
          return true;
      }
    }
  }
  return false;
}

// Takes a leading dot together with ".tmp-" as the mark of a temporary file. Folder entries from
// snapshot end in a slash, which leaves an empty filename, so they do not match.
bool looksTemporary(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  return name.rfind('.', 0) == 0 && name.find(".tmp-") != std::string::npos;
}

// Owns three folders: base_ keeps the pristine fixtures, dir_ is where the program runs, and logs_
// takes its output. The logs stay outside dir_ because they would otherwise appear in the snapshot
// as changes made by the run.
class Worker {
 public:
  explicit Worker(std::uint64_t seed) : generator_(seed) {
    std::filesystem::copy_file(std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png", base_.file("icon.png"));
    writeFile(base_.file("empty.png"), "");
    writeFile(base_.file("CLI.svg"), kPrevious);
    fs::create_directory(base_.file("sub"));
    // The order matters: reset copies base_, so the fixtures must be complete first, and state_ is
    // taken from the finished copy. It is not updated afterwards.
    reset();
    state_ = snapshot(dir_.path());
  }

  pid_t pid() const noexcept { return pid_; }

  void start() {
    // Kept in a member because argv points into these strings until the spawn, and finish prints
    // them if the run goes wrong.
    params_ = generator_.params();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kBadgeCli.c_str()));
    for (std::string& p : params_) argv.push_back(p.data());
    argv.push_back(nullptr);
    const std::string out = logs_.file("out"), err = logs_.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order they were added, so the log files are opened before the child
    // moves into its folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    // posix_spawn returns the error number itself and does not report through errno, hence
    // strerror(failed).
    const int failed = posix_spawn(&pid_, kBadgeCli.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("posix_spawn: " + std::string(std::strerror(failed)));
  }

  // Checks the run that just ended; returns what was wrong, or "". `tally`
  // counts the outcomes: "success" or the failing operation's name.
  std::string finish(int waitStatus, std::map<std::string, std::uint64_t>& tally) {
    // Once waitpid has collected the child, the system may give its number to another process.
    // Clearing it keeps an idle Worker from matching a later pid.
    pid_ = -1;
    const std::string out = readFile(logs_.file("out")), err = readFile(logs_.file("err"));
    const auto after = snapshot(dir_.path());
    std::string problem;
    if (!WIFEXITED(waitStatus)) {
      problem = "ended by signal " + std::to_string(WTERMSIG(waitStatus));
    } else if (!out.empty()) {
      problem = "printed on standard output";
    } else if (WEXITSTATUS(waitStatus) == 0) {
      ++tally["success"];
      problem = checkSuccess(err, after);
    } else if (WEXITSTATUS(waitStatus) == 1) {
      const faults::Report report = faults::splitReport(err);
      ++tally[report.procname];
      if (!knownFailure(report)) problem = "unknown report";
      // Both faults can be reported together, as "unknown report, folder changed".
      if (after != state_) problem += problem.empty() ? "a failure changed the folder" : ", folder changed";
    } else {
      problem = "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    }
    // Must follow the checks, which need the folder as the run left it, and precede the next
    // start. A run given --filename=icon.png, for example, may overwrite the icon that later runs
    // read.
    if (after != state_) reset();
    if (problem.empty()) return "";
    return problem + "\n  badge_cli" + shellQuoted(params_) + "\n  stderr: " + err;
  }

 private:
  static inline const std::string kBadgeCli = BADGE_CLI;

  std::string checkSuccess(const std::string& err, const std::map<std::string, std::string>& after) const {
    if (!err.empty()) return "status 0 with a report";
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : after) {
      const auto before = state_.find(name);
      // New entries and entries with other bytes both count as changed; removals are looked for
      // separately, because this loop only sees what is there now.
      if (before == state_.end() || before->second != bytes) changed.push_back(name);
      if (looksTemporary(name)) return "temporary file left: " + name;
    }
    for (const auto& [name, bytes] : state_)
      if (after.count(name) == 0) return "removed " + name;
    if (changed.size() > 1) return "changed more than one file";
    // No change at all is accepted, as when the output is /dev/null.
    if (!changed.empty()) {
      const xmlread::Result document = xmlread::read(after.at(changed.front()));
      if (!document.ok) return changed.front() + " is not well-formed: " + document.error;
      if (document.root.text != "svg") return changed.front() + " has no svg root";
    }
    return "";
  }

  // Back to the fixtures: runs that wrote files leave them behind.
  void reset() {
    // Removes the folder itself, not just its contents, so nothing a run added survives; the
    // recursive copy then creates it again.
    fs::remove_all(dir_.path());
    fs::copy(base_.path(), dir_.path(), fs::copy_options::recursive);
  }

  Generator generator_;
  TempDir base_, dir_, logs_;
  std::vector<std::string> params_;
  std::map<std::string, std::string> state_;
  pid_t pid_ = -1;
};

TEST(Soak, RandomParameterListsEndInSuccessOrAKnownReport) {
  const std::uint64_t runs = fromEnvironment("EMBLEMWRIGHT_SOAK_RUNS", 400);
  const std::uint64_t seed = fromEnvironment("EMBLEMWRIGHT_SOAK_SEED", 1);
  // hardware_concurrency may return 0 when the number is unknown, and the variable may be set to
  // 0; the outer max turns both into one job.
  const std::uint64_t jobs = std::max<std::uint64_t>(
      1, fromEnvironment("EMBLEMWRIGHT_SOAK_JOBS", std::min(4u, std::thread::hardware_concurrency())));
  SCOPED_TRACE("EMBLEMWRIGHT_SOAK_SEED=" + std::to_string(seed) +
               " EMBLEMWRIGHT_SOAK_RUNS=" + std::to_string(runs));

  // Worker i runs its share of the lists of generator seed*1000+i, one
  // after the other, so a seed, a count and a number of jobs name the same
  // runs on every machine; only their interleaving differs.
  const std::uint64_t count = std::min(jobs, std::max<std::uint64_t>(runs, 1));
  std::vector<std::unique_ptr<Worker>> workers;
  std::vector<std::uint64_t> left;
  for (std::uint64_t i = 0; i < count; ++i) {
    workers.push_back(std::make_unique<Worker>(seed * 1000 + i));
    // The remainder goes to the first workers: 10 runs over 4 workers are split 3, 3, 2, 2.
    left.push_back(runs / count + (i < runs % count ? 1 : 0));
  }
  std::uint64_t running = 0, finished = 0, failures = 0;
  std::map<std::string, std::uint64_t> tally;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    if (left[i] == 0) continue;
    workers[i]->start();
    --left[i];
    ++running;
  }
  while (running > 0) {
    int status = 0;
    // Waits for whichever child ends first, so a slow run does not hold up the other workers.
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      FAIL() << "waitpid: " << std::strerror(errno);
    }
    std::size_t i = 0;
    while (i < workers.size() && workers[i]->pid() != pid) ++i;
    if (i == workers.size()) continue;  // not one of ours
    ++finished;
    const std::string problem = workers[i]->finish(status, tally);
    if (!problem.empty()) {
      ADD_FAILURE() << problem;
      ++failures;
    }
    // After ten failures no new run starts, and the loop only collects those still going. The
    // finished count then falls short of runs if any were left, so the check after the loop fails
    // as well. Restarting leaves running unchanged, as one child replaces another.
    if (left[i] > 0 && failures < 10) {
      workers[i]->start();
      --left[i];
    } else {
      --running;
    }
  }
  EXPECT_EQ(finished, runs);
  std::string outcomes;
  // Gives text such as " parseInt=90 success=310", in name order because the tally is a map. It
  // shows whether the random lists still reach both successes and the various failures.
  for (const auto& [outcome, times] : tally) outcomes += " " + outcome + "=" + std::to_string(times);
  RecordProperty("outcomes", outcomes);
  std::printf("%llu runs:%s\n", static_cast<unsigned long long>(finished), outcomes.c_str());
}

}  // namespace
