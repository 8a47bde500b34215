// write: the file holds exactly the document, and no failure ever empties or
// half-writes an existing badge or leaves a stray file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "emblemwright/render.hpp"
#include "files.hpp"
#include "emblemwright/failure/failure.hpp"
#include "write_support.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::newBadge;
using emblemwright::Revision;
using testsupport::listDir;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Compares a folder and its files before and after emblemwright::write, both when it succeeds and
// when it must fail. Each test has a TempDir of its own, so listDir can demand an exact listing
// and a stray temporary file shows up as an extra name. Expected documents come from toSvg with
// the same revision.
TEST(Write, FileHoldsExactlyTheDocumentAndReplacesALongerOne) {
  TempDir dir;
  const std::string path = dir.file("badge.svg");
  // Were the old bytes not cut off, x's would follow the document, and both the comparison and the
  // closing '>' check would fail.
  writeFile(path, std::string(10000, 'x'));
  emblemwright::write(plainBadge(), path, Revision::v2);
  const std::string written = readFile(path);
  EXPECT_EQ(written, emblemwright::toSvg(plainBadge(), Revision::v2));
  EXPECT_EQ(written.front(), '<');
  EXPECT_EQ(written.back(), '>');
  emblemwright::write(plainBadge(), path, Revision::v2);
  EXPECT_EQ(readFile(path), written);
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"badge.svg"});
}

TEST(Write, FailedRenderingTouchesNothing) {
  TempDir dir;
  const std::string existing = dir.file("existing.svg");
  const std::string before = "<svg>previous badge</svg>";
  struct Case {
    int line;
    Badge badge;
  };
  Badge overflow = plainBadge();
  // Negating the lowest 64-bit value, or subtracting from it, leaves the range; the write has to
  // fail on it.
  overflow->width = std::numeric_limits<std::int64_t>::min();
  Badge missingIcon = plainBadge();
  emblemwright::setIcon(missingIcon, dir.file("no-such-icon.png"));
  Badge directoryIcon = plainBadge();
  emblemwright::setIcon(directoryIcon, dir.path());
  const Case kCases[] = {{__LINE__, overflow}, {__LINE__, missingIcon}, {__LINE__, directoryIcon}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Restored for each case, so damage done by one does not carry over to the next.
    writeFile(existing, before);
    EXPECT_THROW(emblemwright::write(c.badge, existing, Revision::v2), failure::Failure);
    EXPECT_EQ(readFile(existing), before);
    EXPECT_THROW(emblemwright::write(c.badge, dir.file("new.svg"), Revision::v2), failure::Failure);
    // One listing covers two rules: new.svg was not created, and no temporary file remains from
    // either attempt.
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"existing.svg"});
  }
}

// The icon is opened before the output: its failure is the one reported.
TEST(Write, AnIconThatCannotBeOpenedIsReportedBeforeTheOutput) {
  TempDir dir;
  Badge missingIcon = plainBadge();
  emblemwright::setIcon(missingIcon, dir.file("no-such-icon.png"));
  // Both paths are missing and would give errno 2, so only the words `cannot open icon` and the
  // name show which failure came first.
  expectIOError(
      [&] { emblemwright::write(missingIcon, dir.file("no-such-dir/badge.svg")); },
      "cannot open icon `" + dir.file("no-such-icon.png") + "`: errno: 2 `No such file or directory`");
  EXPECT_TRUE(listDir(dir.path()).empty());
}

TEST(Write, UnwritableTargetsReportTheNameAndTheErrno) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  struct Case {
    int line;
    std::string path;
    std::string error;
  };
  const Case kCases[] = {
      {__LINE__, dir.file("missing/badge.svg"), "errno: 2 `No such file or directory`"},
      {__LINE__, dir.file("sub"), "errno: 21 `Is a directory`"},
      // The C calls would see only "a"; the name is refused as a whole.
      {__LINE__, dir.file(std::string("a\0b.svg", 7)), "errno: 22 `Invalid argument`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    expectIOError([&] { emblemwright::write(plainBadge(), c.path); },
                  "cannot open `" + c.path + "` for writing: " + c.error);
    // Had the NUL cut the name short, a file called a could be listed here beside sub.
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"sub"});
    EXPECT_TRUE(listDir(dir.file("sub")).empty());
  }
}

}  // namespace
