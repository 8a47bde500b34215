// `emblem serve`'s command line and frame: its options read by the same
// CLI11 front end as emblem's (suggestions, help in the same form), and a
// failure the service does not expect ends in the report, not an abort.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ServeCommand, UsageErrorsNameTheClosestOption) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string first;  // the first line of standard error
  };
  const Case kCases[] = {
      {__LINE__, {"--treads", "2"}, "emblem serve: unknown option --treads; did you mean --threads?"},
      {__LINE__,
       {"--max-conections=5"},
       "emblem serve: unknown option --max-conections; did you mean --max-connections?"},
      {__LINE__,
       {"--threads", "0"},
       "emblem serve: invalid --threads '0': expected a whole number from 1 to 1024"},
      {__LINE__, {"--listen", "--threads"}, "emblem serve: --listen needs a value, not the option --threads"},
      {__LINE__, {"--icons="}, "emblem serve: invalid --icons '': expected a directory"},
      {__LINE__,
       {"--access-log", "\x1b[2J"},
       "emblem serve: invalid --access-log '\\x1b[2J': expected on or off"},
      {__LINE__, {"extra"}, "emblem serve: unexpected argument 'extra'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"serve"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = testsupport::runProgram(EMBLEM, args, ".");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.first)) << run.err;
    EXPECT_TRUE(contains(run.err, "\n(emblem serve --help lists the options)\n")) << run.err;
  }
}

// A deployment adds to a base command line: the last word counts (the
// service tests start servers that way).
TEST(ServeCommand, ALaterOptionReplacesAnEarlierOne) {
  const auto bad = testsupport::runProgram(EMBLEM, {"serve", "--threads", "2", "--threads=0"}, ".");
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.err.starts_with("emblem serve: invalid --threads '0'")) << bad.err;
}

TEST(ServeCommand, HelpHasTheFormOfEmblemsHelp) {
  const auto serve = testsupport::runProgram(EMBLEM, {"serve", "--help"}, ".");
  const auto emblem = testsupport::runProgram(EMBLEM, {"--help"}, ".");
  ASSERT_EQ(serve.status, 0);
  EXPECT_EQ(serve.err, "");
  for (const char* part :
       {"Usage: emblem serve [options]", "\nOptions:\n", "  -h,--help ", "  --listen ADDR:PORT ",
        "(default 127.0.0.1:8080)", "--max-age SECONDS", "(default 300)", "Routes:", "Exit status:"}) {
    EXPECT_TRUE(contains(serve.out, part)) << part << "\n" << serve.out;
  }
  // The same columns as emblem's own options.
  // Where an option's description starts on its line.
  const auto column = [](const std::string& help, const std::string& option) {
    const std::size_t start = help.find("\n  " + option + " ") + 1;
    const std::size_t gap = help.find("  ", start + 2 + option.size());
    return help.find_first_not_of(' ', gap) - start;
  };
  EXPECT_EQ(column(serve.out, "--threads"), column(emblem.out, "--color"));
}

// A process limit that leaves no thread for the workers is a failure the
// service cannot answer; it must reach the frame's report, after the
// workers already started have stopped.
TEST(ServeCommand, AFailureOnTheWayGivesTheReportNotAnAbort) {
  std::vector<std::string> args = {"--nproc=3",   EMBLEM,      "serve", "--listen",
                                   "127.0.0.1:0", "--threads", "64"};
  std::string program = "/usr/bin/prlimit";
  if (::geteuid() == 0) {
    // The limit binds only those without the privilege to ignore it.
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is missing";
  const auto run = testsupport::runProgram(program, args, ".");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(contains(run.err, "Error: unhandled exception: Resource temporarily unavailable [Defect]\n"))
      << run.err;
  EXPECT_FALSE(contains(run.err, "terminate called")) << run.err;
}

}  // namespace
