// End-to-end tests of the Windows programs: the real .exe files started with
// CreateProcessW, so that what Windows alone decides is seen from outside:
// how the command line is split, binary standard streams, UTF-8 code pages,
// UTF-8 file names reaching the file system, the failure report bytes and
// the exit status.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files.hpp"
#include "process_win32.hpp"
#include "sample_icon.hpp"

namespace {

using testsupport::narrow;
using testsupport::RawRun;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::widen;

std::filesystem::path pathOf(const std::string& utf8) { return std::filesystem::path(widen(utf8)); }

// Names as the file system holds them (UTF-16), given back as UTF-8.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(pathOf(dir)))
    names.push_back(narrow(entry.path().filename().wstring()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string contentOf(const std::string& dir, const std::string& name) {
  std::ifstream in(pathOf(dir) / pathOf(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string unescaped(std::string_view escaped) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string text;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    char byte = escaped[i];
    for (const auto& [entity, replacement] : kEntities) {
      if (escaped.substr(i).starts_with(entity)) {
        byte = replacement;
        i += entity.size() - 1;
        break;
      }
    }
    text += byte;
  }
  return text;
}

// The contents of the <text> elements, entities undone: label, then value.
std::vector<std::string> textsOf(const std::string& svg) {
  std::vector<std::string> texts;
  for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
    const std::size_t start = svg.find('>', at) + 1;
    texts.push_back(unescaped(std::string_view(svg).substr(start, svg.find("</text>", start) - start)));
  }
  return texts;
}

RunResult runIn(const TempDir& dir, const char* program, const std::wstring& commandLine) {
  RawRun run;
  run.program = program;
  run.commandLine = commandLine;
  run.workingDir = dir.path();
  return testsupport::runRaw(run);
}

// badge_cli with `params` after a plain program name.
RunResult runCli(const TempDir& dir, const std::wstring& params) {
  return runIn(dir, BADGE_CLI, L"badge_cli.exe " + params);
}

TEST(WindowsCommandLine, SplitAsWindowsDoesThroughARealProcess) {
  struct Case {
    int line;
    std::wstring commandLine;  // the program's name first
    std::string file;          // the one file that appears
    std::string label;         // the label that lands in it
  };
  const Case kCases[] = {
      {__LINE__, L"badge_cli --label=Build --filename=a.svg", "a.svg", "Build"},
      {__LINE__, L"badge_cli \"--label=two words\"", "CLI.svg", "two words"},
      {__LINE__, L"badge_cli --label=\"two words\" --filename=\"b c.svg\"", "b c.svg", "two words"},
      // The quote that closes a stretch also ends the parameter.
      {__LINE__, L"badge_cli --label=\"x y\"--filename=e.svg", "e.svg", "x y"},
      {__LINE__, L"badge_cli --label=\"a\"\"b\"", "CLI.svg", "a\"b"},
      {__LINE__, L"badge_cli \"--label=<a & 'b'>\"", "CLI.svg", "<a & 'b'>"},
      {__LINE__, L"badge_cli --label=\"\"", "CLI.svg", ""},
      // An empty quoted parameter is a parameter: the value of `--label=`.
      {__LINE__, L"badge_cli --label=keep --label= \"\" --filename=h.svg", "h.svg", "keep"},
      {__LINE__, L"badge_cli --label= \"  lead\"", "CLI.svg", "  lead"},
      // Backslashes count only before a quote.
      {__LINE__, LR"(badge_cli --label=a\"b)", "CLI.svg", "a\"b"},
      {__LINE__, LR"(badge_cli --label=a\\"b c")", "CLI.svg", "a\\b c"},
      {__LINE__, LR"(badge_cli --label=a\\\"b)", "CLI.svg", "a\\\"b"},
      {__LINE__, LR"(badge_cli --label=C:\dir\\x)", "CLI.svg", "C:\\dir\\\\x"},
      {__LINE__, LR"(badge_cli "--label=end\\")", "CLI.svg", "end\\"},
      // Quotes around a key are the tokenizer's; escaped they reach it.
      {__LINE__, LR"(badge_cli --\"label\"=q)", "CLI.svg", "q"},
      {__LINE__, L"badge_cli --\"label\"=q", "CLI.svg", ""},
      // Blanks between parameters are spaces and tabs; CR and LF only
      // before a parameter starts.
      {__LINE__, L"badge_cli\t--label=t\t--filename=t.svg", "t.svg", "t"},
      {__LINE__, L"badge_cli \r\n --label=lf", "CLI.svg", "lf"},
      {__LINE__, L"badge_cli --label=x\ry --filename=r.svg", "r.svg", "x\ry"},
      // The program's own name is split by the same rules, then dropped.
      {__LINE__, L"\"C:\\Program Files\\badge_cli.exe\" --label=p", "CLI.svg", "p"},
      {__LINE__, L"\"prog\"--label=q --filename=q.svg", "q.svg", "q"},
      {__LINE__, L"--label=first --filename=n.svg", "n.svg", ""},
      {__LINE__, L"", "CLI.svg", ""},
      // UTF-16 arrives as UTF-8; an unpaired surrogate becomes U+FFFD.
      {__LINE__, L"badge_cli --label=\u65e5\u672c --filename=\u00fc.svg", "\xC3\xBC.svg",
       "\xE6\x97\xA5\xE6\x9C\xAC"},
      {__LINE__, L"badge_cli --label=\U0001F600", "CLI.svg", "\xF0\x9F\x98\x80"},
      {__LINE__,
       L"badge_cli --label=a\xD800"
       L"b --filename=s\xDC00.svg",
       "s\xEF\xBF\xBD.svg",
       "a\xEF\xBF\xBD"
       "b"},
      {__LINE__, L"badge_cli --label=\xDC00\xD800", "CLI.svg", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = runIn(dir, BADGE_CLI, c.commandLine);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(namesIn(dir.path()), std::vector<std::string>{c.file});
    const std::vector<std::string> texts = textsOf(contentOf(dir.path(), c.file));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], c.label);
  }
}

TEST(WindowsPrograms, BadgeFileIsBinaryUtf8AndNamedInUtf8) {
  TempDir dir;
  const RunResult run = runCli(
      dir, L"--label=b\u00e4dge --value=\u65e5\u672c --filename=b\u00e4dge-\u65e5\u672c.svg");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The name as UTF-16 on disk, independent of any conversion of ours.
  const std::vector<std::string> names = namesIn(dir.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(widen(names[0]), L"b\u00e4dge-\u65e5\u672c.svg");
  const std::string svg = contentOf(dir.path(), names[0]);
  EXPECT_EQ(svg.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n'), 15);  // 16 lines, no final line feed
  EXPECT_NE(svg.back(), '\n');
  EXPECT_EQ(textsOf(svg), (std::vector<std::string>{"b\xC3\xA4"
                                                    "dge",
                                                    "\xE6\x97\xA5\xE6\x9C\xAC"}));
}

TEST(WindowsPrograms, ReplacingABadgeLeavesOnlyTheNewFile) {
  TempDir dir;
  ASSERT_EQ(runCli(dir, L"--label=old --filename=r.svg").status, 0);
  ASSERT_EQ(runCli(dir, L"--label=new --filename=r.svg").status, 0);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"r.svg"});
  EXPECT_EQ(textsOf(contentOf(dir.path(), "r.svg"))[0], "new");
}

TEST(WindowsPrograms, FailureReportIsTwoLinesWithoutCarriageReturns) {
  struct Case {
    int line;
    std::wstring params;
    std::string procname;  // end of the raise-site line
    std::string second;    // the whole second line
  };
  const Case kCases[] = {
      {__LINE__, L"--width=abc", "parseInt",
       "Error: unhandled exception: invalid integer: abc [ValueError]\n"},
      {__LINE__, L"--font_size=\u00e4", "parseInt",
       "Error: unhandled exception: invalid integer: \xC3\xA4 [ValueError]\n"},
      // Win32 errors read as the C runtime's errno numbers and texts.
      {__LINE__, L"--filename=missing\\b.svg", "raiseEIO",
       "Error: unhandled exception: cannot open `missing\\b.svg` for writing: errno: 2 `No such file or "
       "directory` [IOError]\n"},
      {__LINE__, L"--filename=sub", "raiseEIO",
       "Error: unhandled exception: cannot open `sub` for writing: errno: 21 `Is a directory` [IOError]\n"},
      {__LINE__, L"--image_path=n\u00f6-icon.png", "raiseEIO",
       "Error: unhandled exception: cannot open icon `n\xC3\xB6-icon.png`: errno: 2 `No such file or "
       "directory` "
       "[IOError]\n"},
      {__LINE__, L"--image_path=sub", "raiseEIO",
       "Error: unhandled exception: cannot open icon `sub`: errno: 21 `Is a directory` [IOError]\n"},
      // Held open by this process without write sharing.
      {__LINE__, L"--filename=locked.svg", "raiseEIO",
       "Error: unhandled exception: cannot open `locked.svg` for writing: errno: 13 `Permission denied` "
       "[IOError]\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    std::filesystem::create_directory(pathOf(dir.file("sub")));
    testsupport::writeFile(dir.file("locked.svg"), "kept");
    const HANDLE lock = CreateFileW(widen(dir.file("locked.svg")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const RunResult run = runCli(dir, c.params);
    CloseHandle(lock);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
    const std::size_t firstEnd = run.err.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << run.err;
    const std::string first = run.err.substr(0, firstEnd);
    EXPECT_GE(first.size(), 25u + c.procname.size()) << first;
    EXPECT_TRUE(first.ends_with(" " + c.procname)) << first;
    EXPECT_EQ(run.err.substr(firstEnd + 1), c.second);
    // Nothing was written, nothing left behind: a failed render or open
    // comes before any file is made.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"locked.svg", "sub"}));
    EXPECT_EQ(contentOf(dir.path(), "locked.svg"), "kept");
  }
}

TEST(WindowsPrograms, ConsoleIsSetToBinaryStreamsAndUtf8) {
  RawRun run;
  run.program = WINDOWS_PROBE;
  run.commandLine = L"windows_probe console";
  run.input =
      "a\r\nb\n\x1A"
      "after ctrl-z\r";
  run.ownConsole = true;  // the code pages belong to a console
  const RunResult result = testsupport::runRaw(run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "65001 65001\n" + run.input);
  EXPECT_EQ(result.err, "standard error\n");
}

TEST(WindowsPrograms, ProcessorFaultsReachTheSignalHandlers) {
  struct Case {
    int line;
    std::wstring what;
    std::string err;
  };
  const Case kCases[] = {
      {__LINE__, L"segv", "SIGSEGV: Illegal storage access. (Attempt to read from nil?)\n"},
      {__LINE__, L"fpe", "SIGFPE: Arithmetic error.\n"},
      {__LINE__, L"ill", "SIGILL: Illegal operation.\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const RunResult run = runIn(dir, WINDOWS_PROBE, L"windows_probe " + c.what);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The icon samples read a fixed path on drive C:. Under wine that drive
// belongs to the test run's own fresh prefix, so the icon is put there for
// the test (a PNG signature, whose CR, LF and Ctrl-Z bytes a text-mode read
// would mangle); elsewhere the icon must already exist.
class SampleIcon {
 public:
  SampleIcon() {
    const std::filesystem::path path = pathOf(std::string(samples::kIconPath));
    if (std::filesystem::exists(path) || !underWine()) return;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << kSignature;
    created_ = path;
  }
  SampleIcon(const SampleIcon&) = delete;
  SampleIcon& operator=(const SampleIcon&) = delete;
  ~SampleIcon() {
    std::error_code ignored;
    if (!created_.empty()) std::filesystem::remove(created_, ignored);
  }
  bool available() const { return std::filesystem::exists(pathOf(std::string(samples::kIconPath))); }
  // The data URI the badge must hold, when the content is known.
  std::string dataUri() const {
    return created_.empty() ? kDataUriPrefix : kDataUriPrefix + kSignatureBase64;
  }

 private:
  static constexpr const char* kSignature = "\x89PNG\r\n\x1A\n";
  inline static const std::string kDataUriPrefix = "data:image/png;base64,";
  inline static const std::string kSignatureBase64 = "iVBORw0KGgo=";
  std::filesystem::path created_;
};

TEST(WindowsPrograms, SamplesWriteTheirFilesInBinary) {
  struct Case {
    int line;
    const char* program;
    std::string file;
    bool icon;
  };
  const Case kCases[] = {
      {__LINE__, SAMPLE_SHADOW, "sample_shadow.svg", false},
      {__LINE__, SAMPLE_HELLO, "sample_hello.svg", true},
      {__LINE__, SAMPLE_CUSTOM_FONT, "sample_custom_font.svg", true},
      {__LINE__, SAMPLE_FONT_SIZE, "sample_font_size.svg", true},
  };
  const SampleIcon icon;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    if (c.icon && !icon.available()) {
      ADD_FAILURE() << "no icon at " << samples::kIconPath << " outside wine; nothing to embed";
      continue;
    }
    TempDir dir;
    const RunResult run = runIn(dir, c.program, L"sample");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(namesIn(dir.path()), std::vector<std::string>{c.file});
    const std::string svg = contentOf(dir.path(), c.file);
    EXPECT_TRUE(svg.ends_with("</svg>"));
    EXPECT_EQ(svg.find('\r'), std::string::npos);
    if (c.icon) {
      EXPECT_NE(svg.find(icon.dataUri()), std::string::npos);
    }
  }
}

}  // namespace
