// emblem run as a person runs it: real processes in fresh folders, their
// standard output and error, the files they leave, the exit status. The
// same table runs on POSIX and, cross-built, under Wine.
//
// The fitted layout is still changing, so its bytes are never written down
// here: a badge emblem draws is compared with what the library itself draws
// for the same request, and the exact revisions with badge_cli's goldens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emblemwright/badge.hpp"
#include "emblemwright/palette.hpp"
#include "emblemwright/render.hpp"
#include "files.hpp"
#include "golden.hpp"
#include "request.hpp"
#include "run_program.hpp"
#include "run_with_input.hpp"

namespace {

using testsupport::exists;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kIcon = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";

RunResult emblem(const TempDir& dir, const std::vector<std::string>& args) {
  return testsupport::runProgram(EMBLEM, args, dir.path());
}

// What the library draws for the request.
std::string drawn(const emblem::BadgeRequest& request) {
  const emblem::ResolvedBadge resolved = emblem::resolve(request);
  return emblemwright::toSvg(emblemwright::makeBadge(resolved.options), resolved.layout);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Emblem, HelpAndVersionPrintAndWriteNothing) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  const Case kCases[] = {
      {__LINE__,
       {"--help"},
       {"Usage: emblem LABEL VALUE [options]", "--label-color", "--batch", "Examples:", "brightgreen",
        "Exit status"}},
      {__LINE__, {"-h"}, {"Usage: emblem LABEL VALUE [options]"}},
      {__LINE__, {"build", "passing", "--help", "-o", "x.svg"}, {"Usage: emblem"}},
      {__LINE__, {"--version"}, {"emblem 0.1.0"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = emblem(dir, c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string& part : c.shown) EXPECT_TRUE(contains(run.out, part)) << part << "\n" << run.out;
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
  }
}

TEST(Emblem, UsageErrorsExitTwoAndWriteNothing) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string message;  // the first line of standard error
  };
  const Case kCases[] = {
      {__LINE__, {}, "a badge needs a LABEL and a VALUE (or --label and --value)"},
      {__LINE__, {"build"}, "a badge needs a LABEL and a VALUE (or --label and --value)"},
      {__LINE__, {"a", "b", "c", "-o", "x.svg"}, "unexpected argument 'c'"},
      {__LINE__, {"--lable", "build", "passing"}, "unknown option --lable; did you mean --label?"},
      {__LINE__,
       {"a", "b", "--label_color=red"},
       "unknown option --label_color; did you mean --label-color?"},
      {__LINE__, {"a", "b", "--colour", "red"}, "unknown option --colour; did you mean --color?"},
      {__LINE__, {"a", "b", "--frobnicate"}, "unknown option --frobnicate"},
      {__LINE__, {"a", "b", "-q"}, "unknown option -q"},
      // An empty value never takes the next parameter in its place.
      {__LINE__,
       {"--label", "a", "--value", "--color", "red"},
       "--value needs a value, not the option --color (write --value=--color if that is the value)"},
      {__LINE__, {"a", "b", "--color"}, "--color: 1 required COLOR missing"},
      {__LINE__,
       {"a", "b", "--color", "bluish", "-o", "x.svg"},
       "invalid --color 'bluish': expected a palette name (brightgreen, green, yellowgreen, yellow, orange, "
       "red, "
       "blue, grey, lightgrey, success, important, critical, informational, inactive), a hex colour of 3, 4, "
       "6 "
       "or 8 digits with or without '#', or a CSS colour name"},
      {__LINE__,
       {"a", "b", "--label-text-color=12345"},
       "invalid --label-text-color '12345': expected a palette"},
      {__LINE__, {"a", "b", "--color="}, "invalid --color '': expected a palette"},
      {__LINE__, {"a", "b", "--color", "caf\xc3\xa9"}, "invalid --color 'caf\xc3\xa9': expected a palette"},
      {__LINE__,
       {"a", "b", "--style", "square"},
       "invalid --style 'square': expected flat, flat-square or plastic"},
      {__LINE__,
       {"a", "b", "--font-size", "0"},
       "invalid --font-size '0': expected a whole number from 1 to 100"},
      {__LINE__,
       {"a", "b", "--width", "wide"},
       "invalid --width 'wide': expected a whole number from 0 to 10000"},
      {__LINE__, {"a", "b", "--layout", "v2"}, "invalid --layout 'v2': expected fitted, r1, r2 or r3"},
      {__LINE__, {"a", "b", "--icon="}, "invalid --icon '': expected a file name"},
      {__LINE__, {"a", "b", "-o", ""}, "-o needs a file name, or '-' for standard output"},
      {__LINE__,
       {"--batch", "x.jsonl", "--color", "red"},
       "--batch takes every badge from its file; --color cannot be given with it"},
      {__LINE__,
       {"--batch", "x.jsonl", "a", "b"},
       "--batch takes every badge from its file; LABEL and VALUE cannot be given with it"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = emblem(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_TRUE(first.starts_with("emblem: " + c.message)) << run.err;
    EXPECT_TRUE(contains(run.err, "emblem --help")) << run.err;
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
  }
}

TEST(Emblem, DrawsWhatTheLibraryDrawsForTheRequest) {
  struct Case {
    int line;
    std::vector<std::string> args;
    emblem::BadgeRequest request;
  };
  const Case kCases[] = {
      {__LINE__, {"build", "passing"}, {.label = "build", .value = "passing"}},
      {__LINE__, {"--label", "build", "--value", "passing"}, {.label = "build", .value = "passing"}},
      {__LINE__, {"--value=passing", "build"}, {.label = "build", .value = "passing"}},
      {__LINE__, {"--label=", "--value", "only"}, {.label = "", .value = "only"}},
      {__LINE__, {"a", "-5"}, {.label = "a", .value = "-5"}},
      {__LINE__,
       {"--color", "red", "--", "--label", "-x="},
       {.label = "--label", .value = "-x=", .color = "red"}},
      {__LINE__, {"<&>", "\"'"}, {.label = "<&>", .value = "\"'"}},
      // UTF-8 reaches the badge whole, on Windows through the wide command line.
      {__LINE__, {"caf\xc3\xa9", "\xe2\x9c\x93 ok"}, {.label = "caf\xc3\xa9", .value = "\xe2\x9c\x93 ok"}},
      {__LINE__,
       {"coverage", "93%", "--color", "brightgreen", "--label-color", "333", "--text-color", "black",
        "--label-text-color", "#ffff", "--style", "flat-square", "--font", "Verdana", "--font-size", "14",
        "--width", "150", "--shadow"},
       {.label = "coverage",
        .value = "93%",
        .color = "brightgreen",
        .label_color = "333",
        .text_color = "black",
        .label_text_color = "#ffff",
        .style = "flat-square",
        .font = "Verdana",
        .font_size = "14",
        .width = "150",
        .shadow = true}},
      {__LINE__,
       {"icon", "v", "--icon", kIcon, "--style=plastic"},
       {.label = "icon", .value = "v", .style = "plastic", .icon = kIcon}},
      {__LINE__,
       {"build", "passing", "--layout", "r1"},
       {.label = "build", .value = "passing", .layout = "r1"}},
      {__LINE__,
       {"build", "passing", "--layout", "r3", "--shadow"},
       {.label = "build", .value = "passing", .layout = "r3", .shadow = true}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    for (const bool explicitStdout : {false, true}) {
      TempDir dir;
      std::vector<std::string> args = c.args;
      if (explicitStdout) args.insert(args.begin(), {"-o", "-"});
      const RunResult run = emblem(dir, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, drawn(c.request));
      EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
    }
  }
}

TEST(Emblem, ColoursLandInTheValueBox) {
  const struct {
    int line;
    const char* given;
    const char* fill;
  } kCases[] = {
      {__LINE__, "brightgreen", "#4c1"},
      {__LINE__, "green", "#97ca00"},
      {__LINE__, "yellowgreen", "#a4a61d"},
      {__LINE__, "yellow", "#dfb317"},
      {__LINE__, "orange", "#fe7d37"},
      {__LINE__, "red", "#e05d44"},
      {__LINE__, "blue", "#007ec6"},
      {__LINE__, "grey", "#555"},
      {__LINE__, "gray", "#555"},
      {__LINE__, "lightgrey", "#9f9f9f"},
      {__LINE__, "lightgray", "#9f9f9f"},
      {__LINE__, "success", "#4c1"},
      {__LINE__, "important", "#fe7d37"},
      {__LINE__, "critical", "#e05d44"},
      {__LINE__, "informational", "#007ec6"},
      {__LINE__, "inactive", "#9f9f9f"},
      {__LINE__, "4c1", "#4c1"},
      {__LINE__, "#4c1", "#4c1"},
      {__LINE__, "4c1a", "#4c1a"},
      {__LINE__, "abcdef", "#abcdef"},
      {__LINE__, "#abcdef80", "#abcdef80"},
      {__LINE__, "rebeccapurple", "rebeccapurple"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = emblem(dir, {"build", "passing", "--color", c.given});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, std::string(" fill=\"") + c.fill + "\"/>")) << run.out;
  }
}

// badge_cli's exact revision 2, asked for in emblem's words.
TEST(Emblem, ExactRevisionsMatchBadgeCli) {
  TempDir dir;
  const RunResult run = emblem(dir, {"Build",
                                     "ok",
                                     "--layout",
                                     "r2",
                                     "--style",
                                     "plastic",
                                     "--label-color",
                                     "#212121",
                                     "--color",
                                     "#e0e0e0",
                                     "--label-text-color",
                                     "#e0e0e0",
                                     "--text-color",
                                     "#212121",
                                     "--width",
                                     "120",
                                     "--font-size",
                                     "12",
                                     "-o",
                                     "CLI.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(testsupport::matchesGolden("v2_cli_build_ok.svg", readFile(dir.file("CLI.svg"))));
}

TEST(Emblem, WritesFilesThroughTheStore) {
  TempDir dir;
  writeFile(dir.file("old.svg"), "old badge");
  const RunResult run = emblem(dir, {"build", "passing", "-o", "old.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(dir.file("old.svg")), drawn({.label = "build", .value = "passing"}));
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"old.svg"});

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--output=new.svg", "a", "b"}, {"a", "b", "-onew.svg"}, {"a", "-o=new.svg", "b"}}) {
    SCOPED_TRACE(args.front());
    TempDir other;
    const RunResult named = emblem(other, args);
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(listDir(other.path()), std::vector<std::string>{"new.svg"});
    EXPECT_EQ(readFile(other.file("new.svg")), drawn({.label = "a", .value = "b"}));
  }
}

TEST(Emblem, FailuresReportTheFileAndLeaveOutputsAlone) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string report;  // the second line
  };
  const Case kCases[] = {
      {__LINE__,
       {"a", "b", "-o", "missing/x.svg"},
       "Error: unhandled exception: cannot open `missing/x.svg` for writing: errno: 2 `No such file or "
       "directory` [IOError]\n"},
      {__LINE__,
       {"a", "b", "--icon", "nope.png", "-o", "keep.svg"},
       "Error: unhandled exception: cannot open icon `nope.png`: errno: 2 `No such file or directory` "
       "[IOError]\n"},
      {__LINE__,
       {"a", "b", "--icon", "nope.png"},
       "Error: unhandled exception: cannot open icon `nope.png`: errno: 2 `No such file or directory` "
       "[IOError]\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    writeFile(dir.file("keep.svg"), "kept");
    const RunResult run = emblem(dir, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const auto firstEnd = run.err.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(firstEnd + 1), c.report);
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"keep.svg"});
    EXPECT_EQ(readFile(dir.file("keep.svg")), "kept");
  }
}

// Four good lines and every kind of bad one, blank lines between.
const std::string kBatch =
    R"({"label": "build", "value": "passing", "color": "brightgreen", "output": "out/build.svg"})"
    "\n"
    R"(not json)"
    "\n"
    R"({"label": "a", "value": "b", "colr": "red", "output": "out/typo.svg"})"
    "\n"
    "\n"
    R"({"label": "a", "value": "b", "color": "bluish", "output": "out/colour.svg"})"
    "\n"
    R"({"label": "a", "value": "b", "output": "missing/dir.svg"})"
    "\n"
    R"({"label": "cov", "value": "93%", "font_size": 14, "width": "150", "shadow": true, "style": "plastic",)"
    R"( "label_color": "333", "text_color": "#000", "label_text_color": "yellow", "font": "Verdana",)"
    R"( "layout": "r3", "output": "out/every.svg"})"
    "\r\n"
    R"([1, 2])"
    "\n"
    R"({"label": "a", "value": "b", "shadow": "yes", "output": "out/shadow.svg"})"
    "\n"
    R"({"label": "a", "value": "b", "output": "out/keep.svg", "icon": "nope.png"})"
    "\n"
    R"({"label": "a", "output": "out/novalue.svg"})"
    "\n"
    R"({"label": "icon", "value": "v", "icon": ")" +
    kIcon +
    R"(", "output": "out/icon.svg"})"
    "\n"
    R"({"label": "last", "value": "line", "output": "out/last.svg"})";

void expectBatchResult(const TempDir& dir, const RunResult& run) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      "emblem: line 2: invalid JSON: parse error at line 1, column 2: syntax error while parsing value - "
      "invalid literal; last read: 'no'\n"
      "emblem: line 3: unknown field 'colr'; did you mean 'color'?\n"
      "emblem: line 5: invalid color 'bluish': expected " +
          std::string(emblemwright::kColorHelp) + "\n" +
          "emblem: line 6: cannot open `missing/dir.svg` for writing: errno: 2 `No such file or directory` "
          "[IOError]\n"
          "emblem: line 8: expected a JSON object\n"
          "emblem: line 9: invalid shadow: expected true or false\n"
          "emblem: line 10: cannot open icon `nope.png`: errno: 2 `No such file or directory` [IOError]\n"
          "emblem: line 11: missing field 'value'\n"
          "emblem: 4 written, 8 failed\n");
  // No progress bar: standard error is not a terminal.
  EXPECT_FALSE(contains(run.err, "\r"));
  EXPECT_EQ(listDir(dir.file("out")),
            (std::vector<std::string>{"build.svg", "every.svg", "icon.svg", "keep.svg", "last.svg"}));
  EXPECT_EQ(readFile(dir.file("out/build.svg")),
            drawn({.label = "build", .value = "passing", .color = "brightgreen"}));
  EXPECT_EQ(readFile(dir.file("out/every.svg")), drawn({.label = "cov",
                                                        .value = "93%",
                                                        .label_color = "333",
                                                        .text_color = "#000",
                                                        .label_text_color = "yellow",
                                                        .style = "plastic",
                                                        .font = "Verdana",
                                                        .font_size = "14",
                                                        .width = "150",
                                                        .layout = "r3",
                                                        .shadow = true}));
  EXPECT_EQ(readFile(dir.file("out/icon.svg")), drawn({.label = "icon", .value = "v", .icon = kIcon}));
  EXPECT_EQ(readFile(dir.file("out/last.svg")), drawn({.label = "last", .value = "line"}));
  // A failed line leaves its output as it was.
  EXPECT_EQ(readFile(dir.file("out/keep.svg")), "kept");
  EXPECT_FALSE(exists(dir.file("missing")));
}

TEST(EmblemBatch, RendersGoodLinesAndReportsBadOnesByNumber) {
  TempDir dir;
  writeFile(dir.file("badges.jsonl"), kBatch);
  std::filesystem::create_directory(dir.file("out"));
  writeFile(dir.file("out/keep.svg"), "kept");
  expectBatchResult(dir, emblem(dir, {"--batch", "badges.jsonl"}));
}

TEST(EmblemBatch, ReadsStandardInput) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  writeFile(dir.file("out/keep.svg"), "kept");
  expectBatchResult(dir, testsupport::runWithInput(EMBLEM, {"--batch", "-"}, dir.path(), kBatch));
}

TEST(EmblemBatch, AllGoodExitsZero) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 50; ++i)
    lines += R"({"label": "n", "value": ")" + std::to_string(i) + R"(", "output": "b)" + std::to_string(i) +
             ".svg\"}\n";
  writeFile(dir.file("all.jsonl"), lines);
  const RunResult run = emblem(dir, {"--batch=all.jsonl"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "emblem: 50 written, 0 failed\n");
  EXPECT_EQ(listDir(dir.path()).size(), 51u);
  EXPECT_EQ(readFile(dir.file("b49.svg")), drawn({.label = "n", .value = "49"}));
}

TEST(EmblemBatch, AnUnreadableBatchIsAFailure) {
  TempDir dir;
  const RunResult run = emblem(dir, {"--batch", "none.jsonl"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with(
      "Error: unhandled exception: none.jsonl: errno: 2 `No such file or directory` [IOError]\n"))
      << run.err;
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
}

}  // namespace
