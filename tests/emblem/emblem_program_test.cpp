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
#include "emblemwright/svgtext/base64.hpp"
#include "logo.hpp"
#include "request.hpp"
#include "request_fields.hpp"
#include "run_program.hpp"
#include "run_with_input.hpp"

namespace {

using testsupport::exists;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

// Child processes run inside a temporary folder while drawn() works in the test process, so this
// path has to name the same file from both working directories. It is also pasted unescaped into
// the JSON of kBatch, where a backslash or a double quote in it would spoil the line. kBatch is
// built from it at start-up, which works because it is defined earlier in the same source file.
const std::string kIcon = std::string(EMBLEMWRIGHT_FIXTURES) + "/icon.png";

// Runs the program with the test's folder as working directory, so relative names in args land
// there. The function may share its name with the namespace emblem because a name before :: is
// looked up without regard to functions, while the plain call finds this one first. Moved out of
// the unnamed namespace to global scope, it would clash with that namespace.
RunResult emblem(const TempDir& dir, const std::vector<std::string>& args) {
  return testsupport::runProgram(EMBLEM, args, dir.path());
}

// What the library draws for the request.
std::string drawn(const emblem::BadgeRequest& request) {
  // The expected text is computed in the test process from the same request, so a change of layout
  // moves both sides together. attachLogo is called for its effect on resolved, so it has to run
  // after resolve and before makeBadge reads the options.
  emblem::ResolvedBadge resolved = emblem::resolve(request);
  // The set the program finds beside itself.
  emblem::attachLogo(resolved, emblem::InstalledLogos(std::filesystem::path(EMBLEM).parent_path().string() +
                                                      "/../share/emblemwright/icons"));
  // The options shape the badge and the layout steers the drawing. Both come out of the one
  // resolved request, so a row that sets .layout is compared under the same layout the program was
  // asked for.
  return emblemwright::toSvg(emblemwright::makeBadge(resolved.options), resolved.layout);
}

// A PNG logo as a data: URI.
std::string pngUri() {
  // Rows pass the same URI to the program and to the expected request. Since it carries its own
  // bytes, tests that use it do not depend on the fetched icon set.
  return "data:image/png;base64," + svgtext::encode(testsupport::readFile(kIcon), 0, "");
}

// Plain substring search, case-sensitive. An empty part is found in any text, so a row with an
// empty fragment would check nothing.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Help and version win over whatever else is on the command line: two rows also name a label, a
// value and -o x.svg, and still no file may appear.
TEST(Emblem, HelpAndVersionPrintAndWriteNothing) {
  struct Case {
    // Filled with __LINE__ and handed to SCOPED_TRACE, so a failure inside the shared loop points
    // at the table row that caused it.
    int line;
    std::vector<std::string> args;
    // Fragments to look for in the output, not the whole of it, so the help text can be reworded
    // around them.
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
      {__LINE__, {"a", "b", "--color", "red", "--version", "-o", "x.svg"}, {"emblem 0.1.0"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = emblem(dir, c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string& part : c.shown) EXPECT_TRUE(contains(run.out, part)) << part << "\n" << run.out;
    // The folder starts empty for each row, so a single leftover, such as x.svg, fails the
    // comparison.
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
  }
  // Every option of the request table, with what it accepts and its default.
  TempDir dir;
  // The help is fetched once and then searched for each field, so an option added to the request
  // table has to show up in the help text for this test to pass.
  const std::string help = emblem(dir, {"--help"}).out;
  for (const emblem::Field& field : emblem::requestFields()) {
    // frontEnds is a bit mask. A field without the kCommandLine bit has no option to document and
    // is passed over.
    if ((field.frontEnds & emblem::kCommandLine) == 0) continue;
    SCOPED_TRACE(field.name);
    // Spelling and metavar must stand together with exactly one space between them, so realigning
    // the help into columns would break this check.
    EXPECT_TRUE(contains(help, emblem::optionSpelling(field) + " " + std::string(emblem::metavarOf(field))));
    // A field with an empty default is not expected to print one. Otherwise the text is exact: a
    // default of 11 would have to appear as (default 11).
    if (!field.defaultValue.empty()) {
      EXPECT_TRUE(contains(help, "(default " + std::string(field.defaultValue) + ")"));
    }
  }
  // These two lists are written out by hand, unlike the options above, so a new style or layout,
  // or a new order of them, has to be entered here as well.
  EXPECT_TRUE(contains(help, "flat, flat-square, plastic, for-the-badge or social")) << help;
  EXPECT_TRUE(contains(help, "fitted, r1, r2 or r3")) << help;
}

// Exit status 2 stands for a request that is wrong in itself, as against 1, which the failure
// tests below expect when a file cannot be read or written. The badge must be refused before
// standard output or a file is touched.
TEST(Emblem, UsageErrorsExitTwoAndWriteNothing) {
  struct Case {
    int line;
    std::vector<std::string> args;
    // Compared as a prefix, after "emblem: " is put in front, so a row may stop early. One colour
    // row spells out the whole of kColorHelp and the others end at "expected a palette".
    std::string message;  // the first line of standard error
  };
  // Some rows pin an order of checks. x.jsonl does not exist, yet the --batch rows expect the
  // complaint about mixed arguments and status 2, so the conflict is found before the file is
  // opened. With three links the limit of two is passed at the third, hence 'z' in the message.
  // Forty base64 characters decode to 40 / 4 * 3 = 30 bytes, which is over the limit of 8 given in
  // that row.
  const Case kCases[] = {
      {__LINE__, {}, "a badge needs a LABEL and a VALUE (or --label and --value, or --from-json)"},
      {__LINE__, {"build"}, "a badge needs a LABEL and a VALUE (or --label and --value, or --from-json)"},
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
       "invalid --color 'bluish': expected " + std::string(emblemwright::kColorHelp)},
      {__LINE__,
       {"a", "b", "--label-text-color=12345"},
       "invalid --label-text-color '12345': expected a palette"},
      {__LINE__, {"a", "b", "--color="}, "invalid --color '': expected a palette"},
      {__LINE__, {"a", "b", "--color", "caf\xc3\xa9"}, "invalid --color 'caf\xc3\xa9': expected a palette"},
      {__LINE__,
       {"a", "b", "--style", "square"},
       "invalid --style 'square': expected flat, flat-square, plastic, for-the-badge or social"},
      {__LINE__,
       {"a", "b", "--font-size", "0"},
       "invalid --font-size '0': expected a whole number from 1 to 100"},
      {__LINE__,
       {"a", "b", "--width", "wide"},
       "invalid --width 'wide': expected a whole number from 0 to 10000"},
      {__LINE__, {"a", "b", "--layout", "v2"}, "invalid --layout 'v2': expected fitted, r1, r2 or r3"},
      {__LINE__, {"a", "b", "--icon="}, "invalid --icon '': expected a file name"},
      {__LINE__, {"a", "b", "-o", ""}, "invalid --output '': expected a file name"},
      {__LINE__,
       {"--label=", "--value="},
       "the label and the value are both empty: a badge needs at least one"},
      {__LINE__,
       {"a", "b", "--link", "javascript:alert(1)"},
       "invalid --link 'javascript:alert(1)': expected an http or https URL, or a relative one; at most 2"},
      {__LINE__,
       {"a", "b", "--link", "x", "--link", "y", "--link", "z"},
       "invalid --link 'z': expected an http or https URL, or a relative one; at most 2"},
      {__LINE__, {"a", "b", "--titel", "x"}, "unknown option --titel; did you mean --title?"},
      // The nearest of every option, not only of those the run names.
      {__LINE__, {"a", "b", "-o", "x.svg", "--shadw"}, "unknown option --shadw; did you mean --shadow?"},
      {__LINE__,
       {"a", "b", "--id-suffix", "a b"},
       "invalid --id-suffix 'a b': expected at most 64 ASCII letters, digits, '-', '_' and '.'"},
      {__LINE__,
       {"a", "b", "--logo", "data:image/png;base64,AAAA"},
       "the logo's data URI is not an image (found binary data)"},
      {__LINE__,
       {"a", "b", "--logo", "data:image/png;base64," + std::string(40, 'A'), "--max-icon-bytes", "8"},
       "the logo's data URI holds more than 8 bytes"},
      {__LINE__, {"a", "b", "--logo="}, "invalid --logo '': expected a named icon or a data:image/ URI"},
      {__LINE__,
       {"a", "b", "--logo-color", "bluish"},
       "invalid --logo-color 'bluish': expected brand, or a palette"},
      {__LINE__,
       {"a", "b", "--max-icon-bytes", "0"},
       "invalid --max-icon-bytes '0': expected a whole number from 1"},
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
    // Cuts at the first line end. Without one, find gives npos and substr keeps the whole text, so
    // a message that lacks its newline is still compared.
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_TRUE(first.starts_with("emblem: " + c.message)) << run.err;
    // The pointer to the help may stand anywhere in the error text, since the rows fix only how
    // the first line begins.
    EXPECT_TRUE(contains(run.err, "emblem --help")) << run.err;
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
  }
}

// Pairs a command line with the request it should amount to. Byte equality with drawn() then shows
// that parsing filled the right fields, without the test knowing what the SVG looks like.
TEST(Emblem, DrawsWhatTheLibraryDrawsForTheRequest) {
  struct Case {
    int line;
    std::vector<std::string> args;
    // Fields a row leaves out keep the defaults of BadgeRequest, so these rows also check that the
    // program starts from the same defaults. Designated initializers have to follow the order in
    // which the struct declares its members, which is why .style comes before .icon whatever the
    // order of the arguments.
    emblem::BadgeRequest request;
  };
  // Positional arguments fill what the options left open: in "--value=passing build" the lone word
  // becomes the label. "-5" is taken as a value and not as an option. After "--" nothing is an
  // option any more, so "--label" and "-x=" become the label and the value. Numbers such as the
  // font size stay text in the request.
  const Case kCases[] = {
      {__LINE__, {"build", "passing"}, {.label = "build", .value = "passing"}},
      {__LINE__, {"--label", "build", "--value", "passing"}, {.label = "build", .value = "passing"}},
      {__LINE__, {"--value=passing", "build"}, {.label = "build", .value = "passing"}},
      {__LINE__, {"--label=", "--value", "only"}, {.label = "", .value = "only"}},
      {__LINE__, {"a", "-5"}, {.label = "a", .value = "-5"}},
      {__LINE__, {"--value", "-5", "a"}, {.label = "a", .value = "-5"}},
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
      {__LINE__, {"--label=", "v1.0"}, {.label = "", .value = "v1.0"}},
      {__LINE__,
       {"stars", "1.2k", "--style", "social", "--title", "Stars: 1.2k", "--aria", "--id-suffix", "s1"},
       {.label = "stars",
        .value = "1.2k",
        .style = "social",
        .title = "Stars: 1.2k",
        .aria = true,
        .id_suffix = "s1"}},
      {__LINE__,
       {"png", "logo", "--logo", pngUri(), "--logo-width", "30"},
       {.label = "png", .value = "logo", .logo = pngUri(), .logo_width = "30"}},
      {__LINE__,
       {"docs", "read", "--style=for-the-badge", "--link", "https://example.org", "--link=docs/index.html"},
       {.label = "docs",
        .value = "read",
        .style = "for-the-badge",
        .link = {"https://example.org", "docs/index.html"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Leaving out the output and asking for "-" must give the same result, so every row runs both
    // ways.
    for (const bool explicitStdout : {false, true}) {
      TempDir dir;
      std::vector<std::string> args = c.args;
      // The pair goes to the front because one row contains "--". Appended after that, "-o" and
      // "-" would be read as further positional arguments instead of an option.
      if (explicitStdout) args.insert(args.begin(), {"-o", "-"});
      const RunResult run = emblem(dir, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      // Equality holds for the whole output, so the program may not add as much as a closing
      // newline to what toSvg returns.
      EXPECT_EQ(run.out, drawn(c.request));
      EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
    }
  }
}

// The brand icons installed with the programs (the build tree has them
// when icons/fetch.sh brought the set in).
bool iconSetInstalled() {
  // Looks in the same folder, relative to the program, that drawn() gives to InstalledLogos. If
  // one path changes the other has to follow, or the test below would be skipped or run against
  // the wrong set.
  return exists(std::filesystem::path(EMBLEM).parent_path().string() +
                "/../share/emblemwright/icons/index.tsv");
}

// Skipped where the set is absent, so a build without the fetched icons still passes. Logos drawn
// in the other tests are data URIs and need no installed set.
TEST(Emblem, NamedLogosComeFromTheInstalledSet) {
  if (!iconSetInstalled()) GTEST_SKIP() << "the icon set is not fetched (icons/fetch.sh)";
  TempDir dir;
  // Capitals and punctuation are passed on as typed, and the expected badge is drawn from the same
  // spelling. Status 0 shows that the name was accepted, the comparison that program and library
  // chose the same icon and brand colour.
  for (const char* name : {"github", "GitHub", "C++", "node.js"}) {
    SCOPED_TRACE(name);
    const RunResult run = emblem(dir, {"a", "b", "--logo", name, "--logo-color", "brand"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, drawn({.label = "a", .value = "b", .logo = name, .logo_color = "brand"}));
  }
  // A misspelt name is a usage error with status 2, and the message offers the nearest name in the
  // set: "githb" is one letter short of "github".
  const RunResult unknown = emblem(dir, {"a", "b", "--logo", "githb"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.starts_with(
      "emblem: invalid --logo 'githb': expected a named icon or a data:image/ URI; closest: github"))
      << unknown.err;
  // A colour on a raster logo is not fatal: the badge is drawn, the status stays 0 and the warning
  // goes to standard error, where it cannot mix with the SVG on standard output.
  const RunResult raster = emblem(dir, {"a", "b", "--logo", pngUri(), "--logo-color", "red"});
  EXPECT_EQ(raster.status, 0);
  EXPECT_EQ(
      raster.err,
      "emblem: warning: the logo is a raster image and takes no colour; the colour asked is not used\n");
}

// The endpoint document a CI job writes, read into the same request; what
// the command line gives overrides its fields.
TEST(Emblem, FromJsonTakesTheEndpointDocument) {
  // Shared by the first three rows and by the piped run at the end, so a change here moves the
  // expected request in all four.
  const std::string doc =
      R"({"schemaVersion": 1, "label": "coverage", "message": "93%", "color": "brightgreen"})";
  // Attributes are in single quotes so that the text can be pasted into a JSON string without
  // escaping. With double quotes the logoSvg document below would no longer parse.
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='M0 0h24v24H0z'/></svg>";
  struct Case {
    int line;
    std::string document;
    std::vector<std::string> args;  // after --from-json doc.json
    emblem::BadgeRequest request;
  };
  // The document's message becomes the value. isError supplies "critical" where no colour is
  // given, while an explicit "blue" beside it stays. An option given as empty still counts as
  // given: "--label=" replaces "coverage" with nothing. A lone positional argument replaces the
  // label and leaves the message in place. logoWidth 20 arrives as the text "20", and cacheSeconds
  // is accepted without any trace in the request.
  const Case kCases[] = {
      {__LINE__, doc, {}, {.label = "coverage", .value = "93%", .color = "brightgreen"}},
      {__LINE__, doc, {"--color", "red", "--label="}, {.label = "", .value = "93%", .color = "red"}},
      {__LINE__, doc, {"cov"}, {.label = "cov", .value = "93%", .color = "brightgreen"}},
      {__LINE__,
       R"({"schemaVersion": 1, "label": "build", "message": "failing", "isError": true})",
       {},
       {.label = "build", .value = "failing", .color = "critical"}},
      {__LINE__,
       R"({"schemaVersion": 1, "label": "a", "message": "b", "isError": true, "color": "blue",)"
       R"( "labelColor": "black", "style": "flat-square", "logoWidth": 20, "cacheSeconds": 60})",
       {},
       {.label = "a",
        .value = "b",
        .color = "blue",
        .label_color = "black",
        .style = "flat-square",
        .logo_width = "20"}},
      {__LINE__,
       R"({"schemaVersion": 1, "label": "a", "message": "b", "logoSvg": ")" + svg +
           R"(", "logoColor": "red"})",
       {},
       {.label = "a",
        .value = "b",
        .color = "lightgrey",  // a document without a colour is grey
        .logo = "data:image/svg+xml;base64," + svgtext::encode(svg, 0, ""),
        .logo_color = "red"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    writeFile(dir.file("doc.json"), c.document);
    std::vector<std::string> args = {"--from-json", "doc.json"};
    // The row's arguments follow the document on the command line, yet they win because they are
    // given there, field by field; fields they do not name keep the document's values.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = emblem(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, drawn(c.request));
  }
  TempDir dir;
  // "-" reads the document from standard input. The folder is empty here, so the label and value
  // cannot have come from a file.
  const RunResult piped = testsupport::runWithInput(EMBLEM, {"--from-json", "-"}, dir.path(), doc);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, drawn({.label = "coverage", .value = "93%", .color = "brightgreen"}));
}

// A document with wrong contents ends with status 2, like a wrong option, while one that cannot be
// read at all ends with 1, as the last run shows.
TEST(Emblem, FromJsonSaysWhereADocumentIsWrong) {
  struct Case {
    int line;
    std::string document;
    // Matched as a prefix of standard error, so a row can leave off the end of a long explanation,
    // as the colour row does after "a palette name".
    std::string err;  // the first line of standard error
    int status;
  };
  // Positions count from 1 and point at the key, not at its value: in the third line of the first
  // document a space comes first, so the quote that opens "message" is in column 2. In the
  // logoWidth row that key begins at column 52. A missing field has no place of its own and is
  // reported at the opening brace, column 1. The document with "labl" lacks a message too, but the
  // unknown field is what gets reported.
  const Case kCases[] = {
      {__LINE__, "{\"schemaVersion\": 1,\n \"label\": \"a\",\n \"message\": 93}",
       "emblem: doc.json: line 3, column 2: `message`: expected a string", 2},
      {__LINE__, "{\"schemaVersion\": 2, \"label\": \"a\", \"message\": \"b\"}",
       "emblem: doc.json: line 1, column 2: `schemaVersion`: expected 1", 2},
      {__LINE__, "{\"schemaVersion\": 1, \"label\": \"a\"}",
       "emblem: doc.json: line 1, column 1: `message`: expected the field (a string)", 2},
      {__LINE__, "{\"schemaVersion\": 1,\n\"label\": \"a\", \"message\": \"b\",\n   \"color\": \"bluish\"}",
       "emblem: doc.json: line 3, column 4: `color`: expected a palette name", 2},
      {__LINE__, "{\"schemaVersion\": 1, \"label\": \"a\", \"message\": \"b\", \"logoWidth\": 5000}",
       "emblem: doc.json: line 1, column 52: `logoWidth`: expected a whole number from 1 to 1000", 2},
      {__LINE__, "{\"schemaVersion\": 1, \"labl\": \"a\"}",
       "emblem: doc.json: line 1, column 22: `labl`: expected one of the endpoint document's fields (did you "
       "mean `label`?)",
       2},
      {__LINE__, "not json", "emblem: doc.json: line 1, column 2: expected valid JSON", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    writeFile(dir.file("doc.json"), c.document);
    // An output is named on purpose: with doc.json as the sole file afterwards, the run is shown
    // to have stopped before creating x.svg.
    const RunResult run = emblem(dir, {"--from-json", "doc.json", "-o", "x.svg"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"doc.json"});
  }
  TempDir dir;
  const RunResult missing = emblem(dir, {"--from-json", "none.json"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "emblem: cannot read `none.json`: No such file or directory\n");
}

// Checks how each way of writing a colour ends up in the SVG. Palette names turn into their hex
// values, bare hex digits gain a "#", and a CSS name such as rebeccapurple passes through.
// Functional forms become hex: in rgb(0, 128, 255) the parts are 00, 80 and ff. An alpha of 0.5 is
// 127.5 of 255, rounded up to 128, or 80. For hsl(120, 100%, 25%) green is twice the lightness,
// 0.5, which gives 80 again.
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
      {__LINE__, "rgb(0, 128, 255)", "#0080ff"},
      {__LINE__, "rgba(0,0,0,0.5)", "#00000080"},
      {__LINE__, "hsl(120, 100%, 25%)", "#008000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = emblem(dir, {"build", "passing", "--color", c.given});
    // A failed run ends the test here, since searching an empty or partial SVG for the fill would
    // add nothing but noise.
    ASSERT_EQ(run.status, 0) << run.err;
    // The closing quote keeps "#4c1" from matching inside "#4c1a". With "/>" after it, the fill
    // must be the last attribute of an element without children, so moving that attribute in the
    // drawing code breaks this check.
    EXPECT_TRUE(contains(run.out, std::string(" fill=\"") + c.fill + "\"/>")) << run.out;
  }
}

// badge_cli's exact revision 2, asked for in emblem's words.
TEST(Emblem, ExactRevisionsMatchBadgeCli) {
  // The arguments restate the request behind a stored golden file, so changing any one of them
  // makes the comparison fail although the program is right.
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
  // Stops on failure because the file read below would not exist.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(testsupport::matchesGolden("v2_cli_build_ok.svg", readFile(dir.file("CLI.svg"))));
}

// An existing file is replaced whole, and the folder holds just that file afterwards, so nothing
// temporary stays behind. With -o given, standard output stays empty.
TEST(Emblem, WritesFilesThroughTheStore) {
  TempDir dir;
  writeFile(dir.file("old.svg"), "old badge");
  const RunResult run = emblem(dir, {"build", "passing", "-o", "old.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(dir.file("old.svg")), drawn({.label = "build", .value = "passing"}));
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"old.svg"});

  // Three spellings of the same option, placed before, after and between the positional arguments.
  // In "-o=new.svg" the equals sign is a separator, so the file must be called "new.svg" and not
  // "=new.svg".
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

// These are failures of the system and not of the request, hence status 1 and no pointer to the
// help. With --verbose the same failure is worded with its errno and kind.
TEST(Emblem, FailuresSayInOneLineWhatFailedAndLeaveOutputsAlone) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string err;  // the whole of standard error
  };
  // The icon row that names keep.svg as its output matters most: the icon fails to open, and the
  // file already there must come through unchanged, so it may not be truncated before the badge is
  // ready.
  const Case kCases[] = {
      {__LINE__,
       {"a", "b", "-o", "missing/x.svg"},
       "emblem: cannot open `missing/x.svg` for writing: No such file or directory\n"},
      {__LINE__,
       {"a", "b", "--icon", "nope.png", "-o", "keep.svg"},
       "emblem: cannot open icon `nope.png`: No such file or directory\n"},
      {__LINE__,
       {"a", "b", "--icon", "nope.png"},
       "emblem: cannot open icon `nope.png`: No such file or directory\n"},
      {__LINE__, {"--batch", "none.jsonl"}, "emblem: cannot read `none.jsonl`: No such file or directory\n"},
      // The two-line report of every program, on request.
      {__LINE__,
       {"a", "b", "-o", "missing/x.svg", "--verbose"},
       "Error: unhandled exception: cannot open `missing/x.svg` for writing: errno: 2 `No such file or "
       "directory` [IOError]\n"},
      {__LINE__,
       {"--verbose", "a", "b", "--icon", "nope.png"},
       "Error: unhandled exception: cannot open icon `nope.png`: errno: 2 `No such file or directory` "
       "[IOError]\n"},
      {__LINE__,
       {"--batch", "none.jsonl", "--verbose"},
       "Error: unhandled exception: none.jsonl: errno: 2 `No such file or directory` [IOError]\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    // Present for every row, so the listing below shows in one comparison that this file stayed
    // and that no other was created.
    writeFile(dir.file("keep.svg"), "kept");
    const RunResult run = emblem(dir, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The report's first line names the raise site, which moves with the code.
    const bool verbose = contains(run.err, "Error: unhandled");
    // For a verbose report the text after the first line end is compared, otherwise all of it. A
    // report without a line end is compared whole too, because npos + 1 wraps round to 0.
    EXPECT_EQ(verbose ? run.err.substr(run.err.find('\n') + 1) : run.err, c.err);
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"keep.svg"});
    EXPECT_EQ(readFile(dir.file("keep.svg")), "kept");
  }
}

// Echoed input may carry terminal escapes (a retitle, a clear screen, a
// forged line); every message shows them as \xNN and stays one line.
TEST(Emblem, ControlCharactersInEchoedInputAreShownEscaped) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string first;  // the first line of standard error
    int status;
  };
  // A doubled backslash in an expected text stands for the four visible characters of an escape, a
  // single one for the raw byte. Hex escapes in C++ swallow all hex digits that follow, so
  // "\x07red" works because r is not one. In the last row the bytes c3 a9 are an accented letter
  // and stay, while c2 9b encode the control U+009B and are escaped one byte at a time.
  const Case kCases[] = {
      {__LINE__,
       {"a", "b", "--color", "\x1b]0;owned\x07red"},
       "emblem: invalid --color '\\x1b]0;owned\\x07red': expected a palette",
       2},
      {__LINE__, {"a", "b", "--style", "\x1b[2J"}, "emblem: invalid --style '\\x1b[2J': expected", 2},
      {__LINE__, {"a", "b", "--\x1b[2Jx"}, "emblem: unknown option --\\x1b[2Jx", 2},
      {__LINE__,
       // (The reason differs: Windows takes no line end in a name.)
       {"a", "b", "-o", "no/\nemblem: fake\x1b[2J.svg"},
       "emblem: cannot open `no/\\x0aemblem: fake\\x1b[2J.svg` for writing: ",
       1},
      // Text in any script stays as it is; C1 controls do not.
      {__LINE__,
       {"a", "b", "--color", "caf\xc3\xa9\xc2\x9b"},
       "emblem: invalid --color 'caf\xc3\xa9\\xc2\\x9b': expected",
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = emblem(dir, c.args);
    EXPECT_EQ(run.status, c.status);
    // Had the newline in the file name been echoed raw, the first line would end at "no/" and the
    // prefix would not match.
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_TRUE(first.starts_with(c.first)) << run.err;
    for (const char ch : run.err) {
      // Plain char may be signed, and then the bytes of the accented letter would be negative and
      // fail the test against 0x20.
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(byte >= 0x20 || byte == '\n') << run.err;
    }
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
    R"( "layout": "r3", "title": "Coverage", "aria": false, "id_suffix": "c", "link": ["https://a.example", "b"],)"
    R"( "output": "out/every.svg"})"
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

// Expects the caller to have made the folder out with a keep.svg holding "kept". The messages name
// no input file, so the same text serves for a batch read from a file and from standard input.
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
  // The brace list sits in parentheses because the preprocessor would otherwise split the macro's
  // arguments at its commas. Names are listed in alphabetical order, as the comparison depends on
  // order.
  EXPECT_EQ(listDir(dir.file("out")),
            (std::vector<std::string>{"build.svg", "every.svg", "icon.svg", "keep.svg", "last.svg"}));
  EXPECT_EQ(readFile(dir.file("out/build.svg")),
            drawn({.label = "build", .value = "passing", .color = "brightgreen"}));
  // This line gives font_size as a number and width as a string, and both reach the request as
  // text. It also ends in "\r\n", so the carriage return must not disturb the JSON.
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
                                                        .shadow = true,
                                                        .title = "Coverage",
                                                        .aria = false,
                                                        .id_suffix = "c",
                                                        .link = {"https://a.example", "b"}}));
  EXPECT_EQ(readFile(dir.file("out/icon.svg")), drawn({.label = "icon", .value = "v", .icon = kIcon}));
  // The last line of the batch has no line end and must still be drawn.
  EXPECT_EQ(readFile(dir.file("out/last.svg")), drawn({.label = "last", .value = "line"}));
  // A failed line leaves its output as it was.
  EXPECT_EQ(readFile(dir.file("out/keep.svg")), "kept");
  // An output in a folder that does not exist fails that one line; the program may not create the
  // folder to make it work.
  EXPECT_FALSE(exists(dir.file("missing")));
}

TEST(EmblemBatch, RendersGoodLinesAndReportsBadOnesByNumber) {
  TempDir dir;
  writeFile(dir.file("badges.jsonl"), kBatch);
  // The output folder has to be made first, because a missing one makes a line fail, as the line
  // for missing/dir.svg shows.
  std::filesystem::create_directory(dir.file("out"));
  writeFile(dir.file("out/keep.svg"), "kept");
  expectBatchResult(dir, emblem(dir, {"--batch", "badges.jsonl"}));
}

TEST(EmblemBatch, ReadsStandardInput) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  writeFile(dir.file("out/keep.svg"), "kept");
  // Without a batch file, the relative output names can be resolved only against the working
  // directory, and the results must equal those of the run from a file.
  expectBatchResult(dir, testsupport::runWithInput(EMBLEM, {"--batch", "-"}, dir.path(), kBatch));
}

TEST(EmblemBatch, ListAndFlagFieldsTakeTheirJsonForms) {
  TempDir dir;
  // A bare string for link counts as a list of one, but one wrong entry, as in ["x", 1], rejects
  // the whole list. Flags take JSON true or false, not "yes". An empty label with an empty value
  // is refused, though both fields are present. cache_seconds is unknown here, while an endpoint
  // document may carry cacheSeconds.
  writeFile(dir.file("b.jsonl"),
            R"({"label": "a", "value": "b", "link": "https://one.example", "output": "one.svg"})"
            "\n"
            R"({"label": "a", "value": "b", "link": 5, "output": "five.svg"})"
            "\n"
            R"({"label": "a", "value": "b", "link": ["x", 1], "output": "mixed.svg"})"
            "\n"
            R"({"label": "a", "value": "b", "aria": "yes", "output": "aria.svg"})"
            "\n"
            R"({"label": "", "value": "", "output": "empty.svg"})"
            "\n"
            R"({"label": "a", "value": "b", "cache_seconds": 5, "output": "cache.svg"})"
            "\n");
  const RunResult run = emblem(dir, {"--batch", "b.jsonl"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "emblem: line 2: invalid link: expected a string or a list of strings\n"
            "emblem: line 3: invalid link: expected a string or a list of strings\n"
            "emblem: line 4: invalid aria: expected true or false\n"
            "emblem: line 5: the label and the value are both empty: nothing to draw\n"
            "emblem: line 6: unknown field 'cache_seconds'\n"
            "emblem: 1 written, 5 failed\n");
  // Each rejected line names an output of its own, so this listing would show which of them had
  // been written by mistake.
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"b.jsonl", "one.svg"}));
  EXPECT_EQ(readFile(dir.file("one.svg")),
            drawn({.label = "a", .value = "b", .link = {"https://one.example"}}));
}

// Fields on the batch line override those of the document it names, as the command line does with
// --from-json. The second line sets label to an empty string, and that replaces "coverage".
TEST(EmblemBatch, ALineMayTakeAnEndpointDocument) {
  TempDir dir;
  writeFile(dir.file("cov.json"), R"({"schemaVersion": 1, "label": "coverage", "message": "93%"})");
  writeFile(dir.file("b.jsonl"),
            R"({"from_json": "cov.json", "output": "cov.svg"})"
            "\n"
            R"({"from_json": "cov.json", "color": "green", "label": "", "output": "own.svg"})"
            "\n"
            R"({"from_json": "none.json", "output": "none.svg"})"
            "\n");
  const RunResult run = emblem(dir, {"--batch", "b.jsonl"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "emblem: line 3: cannot read `none.json`: errno: 2 `No such file or directory` [IOError]\n"
            "emblem: 2 written, 1 failed\n");
  EXPECT_EQ(readFile(dir.file("cov.svg")), drawn({.label = "coverage", .value = "93%", .color = "lightgrey"}));
  EXPECT_EQ(readFile(dir.file("own.svg")), drawn({.label = "", .value = "93%", .color = "green"}));
}

TEST(EmblemBatch, AllGoodExitsZero) {
  TempDir dir;
  std::string lines;
  // The number serves as the value and in the file name, so a badge written under the wrong name
  // would show the wrong value.
  for (int i = 0; i < 50; ++i)
    lines += R"({"label": "n", "value": ")" + std::to_string(i) + R"(", "output": "b)" + std::to_string(i) +
             ".svg\"}\n";
  writeFile(dir.file("all.jsonl"), lines);
  const RunResult run = emblem(dir, {"--batch=all.jsonl"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  // The summary goes to standard error even when nothing failed, which leaves standard output
  // empty in a batch.
  EXPECT_EQ(run.err, "emblem: 50 written, 0 failed\n");
  // Fifty badges and all.jsonl itself make 51. The count would also reveal a stray temporary file.
  EXPECT_EQ(listDir(dir.path()).size(), 51u);
  EXPECT_EQ(readFile(dir.file("b49.svg")), drawn({.label = "n", .value = "49"}));
}

}  // namespace
