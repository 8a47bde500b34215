// The five programs run as a user runs them: in a fresh folder, with real
// parameters, checking the file they leave, standard output and error, and
// the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.hpp"
#include "golden.hpp"
#include "report.hpp"
#include "run_program.hpp"

namespace {

using testsupport::exists;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

// The program runs inside a temporary folder, so this path has to be absolute to be found from
// there.
const std::string kIcon = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";
// On POSIX this is a relative path whose first folder is named `C:`. The double slash opens like a
// single one, but the error report quotes the path as written, so both slashes must stay.
constexpr const char* kSampleIconPath = "C://Users/Admin/Desktop/lumen.png";

using testsupport::Report;
using testsupport::splitReport;

TEST(BadgeCli, WritesTheBadgeItsOptionsDescribe) {
  struct Case {
    int line;
    std::vector<std::string> params;
    std::string file, golden;
  };
  // The second, third and fourth rows share one golden file: `--label=` followed by `Build`, and
  // `--value:ok`, must mean the same as the `=` forms, while the plain argument, `-x` and the
  // unknown `--colour` change nothing.
  const Case kCases[] = {
      {__LINE__, {}, "CLI.svg", "v2_cli_defaults.svg"},
      {__LINE__, {"--label=Build", "--value=ok"}, "CLI.svg", "v2_cli_build_ok.svg"},
      {__LINE__,
       {"ignored-argument", "-x", "--colour=red", "--label=", "Build", "--value:ok"},
       "CLI.svg",
       "v2_cli_build_ok.svg"},
      {__LINE__, {"--filename=out.svg", "--label=Build", "--value=ok"}, "out.svg", "v2_cli_build_ok.svg"},
      {__LINE__,
       {"--label:tests", "--value=128 passed", "--style=flat square", "--width=160", "--height=24",
        "--font_size=11", "--label_color=#555", "--value_color=#4c1", "--label_text_color=#fff",
        "--value_text_color=#fff", "--font=Verdana"},
       "CLI.svg",
       "v2_cli_every_setting.svg"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const auto run = runProgram(BADGE_CLI, c.params, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Comparing the whole listing also proves that no second file is left, such as a `CLI.svg`
    // beside `out.svg`.
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{c.file});
    EXPECT_TRUE(testsupport::matchesGolden(c.golden, readFile(dir.file(c.file))));
  }
}

TEST(BadgeCli, IconIsEmbedded) {
  TempDir dir;
  const auto run = runProgram(
      BADGE_CLI,
      {"--label=icon", "--value=v", "--image_path=" + kIcon, "--image_color=#abc", "--filename=icon.svg"},
      dir.path());
  // Stops here on failure, because the file read next may not exist; the program's error output is
  // shown instead.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(testsupport::matchesGolden("v2_cli_icon.svg", readFile(dir.file("icon.svg"))));
}

TEST(BadgeCli, FailuresReportAndLeaveTheOutputAlone) {
  struct Case {
    int line;
    std::vector<std::string> params;
    std::string procname, message;
  };
  const std::string previous = "<svg>the badge from the last run</svg>";
  // With two bad numbers the width is the one reported. 9223372036854775808 is 2^63, one more than
  // a signed 64-bit integer holds, so it is refused as a ValueError. Its negative does fit, as
  // does 4611686018427387904, which is 2^62 and reaches 2^63 when doubled; these two are expected
  // as an OverflowError instead.
  const Case kCases[] = {
      {__LINE__, {"--width=abc"}, "parseInt", "invalid integer: abc [ValueError]\n"},
      {__LINE__, {"--width=abc", "--height=xyz"}, "parseInt", "invalid integer: abc [ValueError]\n"},
      {__LINE__, {"--height=xyz"}, "parseInt", "invalid integer: xyz [ValueError]\n"},
      {__LINE__, {"--font_size=12px"}, "parseInt", "invalid integer: 12px [ValueError]\n"},
      {__LINE__,
       {"--width=9223372036854775808"},
       "integerOutOfRangeError",
       "Parsed integer outside of valid range [ValueError]\n"},
      {__LINE__, {"--width=-9223372036854775808"}, "sysFatal", "over- or underflow [OverflowError]\n"},
      {__LINE__,
       {"--label=xxx", "--font_size=4611686018427387904"},
       "sysFatal",
       "over- or underflow [OverflowError]\n"},
      {__LINE__,
       {"--image_path=missing.png"},
       "raiseEIO",
       "cannot open icon `missing.png`: errno: 2 `No such file or directory` [IOError]\n"},
      {__LINE__,
       {"--image_path=."},
       "raiseEIO",
       "cannot open icon `.`: errno: 21 `Is a directory` [IOError]\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Each failure runs twice: in an empty folder, which must stay empty, and over an earlier
    // badge, which must keep its exact bytes. A program that opened its output before checking its
    // options would fail one or the other.
    for (const bool hadFile : {false, true}) {
      TempDir dir;
      if (hadFile) writeFile(dir.file("CLI.svg"), previous);
      const auto run = runProgram(BADGE_CLI, c.params, dir.path());
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      const Report report = splitReport(run.err);
      EXPECT_EQ(report.procname, c.procname);
      EXPECT_EQ(report.rest, "Error: unhandled exception: " + c.message);
      if (hadFile) {
        EXPECT_EQ(readFile(dir.file("CLI.svg")), previous);
      } else {
        EXPECT_TRUE(listDir(dir.path()).empty());
      }
    }
  }
}

TEST(BadgeCli, UnwritableOutputIsReported) {
  TempDir dir;
  // One folder serves all the rows, so `sub` must be the only entry after each run; a file left
  // behind by one row would fail the later ones too.
  std::filesystem::create_directory(dir.file("sub"));
  struct Case {
    int line;
    std::string filename, message;
  };
  // On Linux, creating a file whose name ends in a slash fails with errno 21 even when the folder
  // is missing, hence the different errors for `missing/CLI.svg` and `missing/`. `/dev/full` opens
  // normally and fails only when written to, so its message has no `cannot open` part.
  const Case kCases[] = {
      {__LINE__, "missing/CLI.svg",
       "cannot open `missing/CLI.svg` for writing: errno: 2 `No such file or directory`"},
      {__LINE__, "sub", "cannot open `sub` for writing: errno: 21 `Is a directory`"},
      {__LINE__, "sub/", "cannot open `sub/` for writing: errno: 21 `Is a directory`"},
      {__LINE__, "missing/", "cannot open `missing/` for writing: errno: 21 `Is a directory`"},
      {__LINE__, "/dev/full", "errno: 28 `No space left on device`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto run = runProgram(BADGE_CLI, {"--filename=" + c.filename}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(splitReport(run.err).rest, "Error: unhandled exception: " + c.message + " [IOError]\n");
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"sub"});
  }
}

TEST(Samples, WriteTheirFixedBadges) {
  struct Case {
    int line;
    std::string program, file;
    std::string golden;
  };
  const Case kCases[] = {
      {__LINE__, SAMPLE_SHADOW, "sample_shadow.svg", "v3_open_source_shadow.svg"},
      {__LINE__, SAMPLE_CUSTOM_FONT, "sample_custom_font.svg", "v1_sample_custom_font.svg"},
      {__LINE__, SAMPLE_FONT_SIZE, "sample_font_size.svg", "v1_sample_font_size.svg"},
      {__LINE__, SAMPLE_HELLO, "sample_hello.svg", "v1_sample_hello.svg"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    // The icon path is relative on POSIX: place the icon under the folder.
    std::filesystem::create_directories(dir.file("C:/Users/Admin/Desktop"));
    // The folders must exist first, since copy_file does not create them.
    std::filesystem::copy_file(kIcon, dir.file(kSampleIconPath));
    // The samples take no options: these two parameters must not change the picture or cause an
    // error.
    const auto run = runProgram(c.program, {"--ignored", "options"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Only the badge is compared, not the folder listing, because the icon's own folders are in
    // there too.
    EXPECT_TRUE(testsupport::matchesGolden(c.golden, readFile(dir.file(c.file))));
  }
}

TEST(Samples, MissingIconIsReportedAndNothingWritten) {
  for (const std::string program : {SAMPLE_CUSTOM_FONT, SAMPLE_FONT_SIZE, SAMPLE_HELLO}) {
    SCOPED_TRACE(program);
    // The folder is left without the icon, so opening it fails with errno 2, and the empty listing
    // below shows that no badge was started.
    TempDir dir;
    const auto run = runProgram(program, {}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const Report report = splitReport(run.err);
    EXPECT_EQ(report.procname, "raiseEIO");
    EXPECT_EQ(report.rest, "Error: unhandled exception: cannot open icon `" + std::string(kSampleIconPath) +
                               "`: errno: 2 `No such file or directory` [IOError]\n");
    EXPECT_TRUE(listDir(dir.path()).empty());
  }
}

}  // namespace
