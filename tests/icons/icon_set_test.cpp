// Looking icons up by name: every icon of the set by its slug and by its
// title, the names as people write them, the suggestions for a name the
// set lacks, a folder without a set, and the in-memory table the service
// uses, which must answer as the lookup does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <string>

#include "built_set.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/image.hpp"
#include "files.hpp"
#include "icon_set.hpp"
#include "run_program.hpp"

namespace {

using emblem::IconSet;
using emblem::NamedIcon;

nlohmann::json packageIcons() {
  std::ifstream file(std::string(EMBLEMWRIGHT_ICONS_PACKAGE) + "/data/simple-icons.json");
  return nlohmann::json::parse(file);
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

TEST(IconSet, EveryIconIsFoundBySlugAndByTitle) {
  const std::optional<IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  const nlohmann::json icons = packageIcons();
  ASSERT_GT(icons.size(), 3000u);
  std::map<std::string, std::set<std::string>> slugsOfTitle;
  for (const auto& icon : icons) slugsOfTitle[upper(icon["title"])].insert(icon["slug"]);
  for (const auto& icon : icons) {
    const std::string slug = icon["slug"], title = icon["title"], hex = icon["hex"];
    SCOPED_TRACE(slug);
    const std::optional<NamedIcon> bySlug = set->find(slug);
    ASSERT_TRUE(bySlug.has_value());
    EXPECT_EQ(bySlug->slug, slug);
    EXPECT_EQ(bySlug->title, title);
    EXPECT_EQ(bySlug->hex, hex);
    const std::optional<emblemwright::ImageInfo> info = emblemwright::describeImage(bySlug->image);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->kind, emblemwright::ImageKind::svg);
    EXPECT_EQ(info->width, 24);
    EXPECT_EQ(info->height, 24);
    // A title two brands share finds one of them; a slug spelt like the
    // title asked for comes first.
    for (const std::string& asked : {title, upper(title)}) {
      const std::optional<NamedIcon> byTitle = set->find(asked);
      ASSERT_TRUE(byTitle.has_value()) << asked;
      EXPECT_TRUE(slugsOfTitle[upper(title)].contains(byTitle->slug) || byTitle->slug == lower(title))
          << asked << " found " << byTitle->slug;
    }
  }
}

TEST(IconSet, NamesAsPeopleWriteThem) {
  const std::optional<IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  struct Case {
    int line;
    std::string_view name, slug, title, hex;
  };
  const Case kCases[] = {
      {__LINE__, "github", "github", "GitHub", "181717"},
      {__LINE__, "  GitHub\t", "github", "GitHub", "181717"},
      {__LINE__, "C++", "cplusplus", "C++", "00599C"},
      {__LINE__, "c++", "cplusplus", "C++", "00599C"},  // c%2B%2B once the URL is decoded
      {__LINE__, "c plus plus", "cplusplus", "C++", "00599C"},
      {__LINE__, "Node.js", "nodedotjs", "Node.js", "5FA04E"},
      {__LINE__, "NODE.JS", "nodedotjs", "Node.js", "5FA04E"},
      {__LINE__, ".NET", "dotnet", ".NET", "512BD4"},
      {__LINE__, "1&1", "1and1", "1&1", "003D8F"},
      // Another name, and a duplicate with a colour of its own.
      {__LINE__, "Canadian Broadcasting Company", "cbc", "CBC", "E60505"},
      {__LINE__, "radio canada", "cbc", "Radio Canada", "FF0000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::optional<NamedIcon> icon = set->find(c.name);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->slug, c.slug);
    EXPECT_EQ(icon->title, c.title);
    EXPECT_EQ(icon->hex, c.hex);
    EXPECT_EQ(icon->image, set->find(c.slug)->image);
  }
  for (std::string_view unknown : {"", "   ", "no-such-brand-anywhere", "../index", "github/../x"}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(set->find(unknown).has_value());
  }
}

TEST(IconSet, SuggestsTheClosestNames) {
  const std::optional<IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  struct Case {
    int line;
    std::string_view name, first;
  };
  const Case kCases[] = {
      {__LINE__, "githib", "github"},
      {__LINE__, "Pyhton", "python"},
      {__LINE__, "kubernets", "kubernetes"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> closest = set->suggestions(c.name);
    ASSERT_FALSE(closest.empty());
    EXPECT_LE(closest.size(), 3u);
    EXPECT_EQ(closest.front(), c.first);
  }
  EXPECT_TRUE(set->suggestions("qqqqqqqqqqqqqqqqqqqq").empty());
}

TEST(IconSet, AFolderWithoutASetHasNone) {
  testsupport::TempDir dir;
  EXPECT_FALSE(IconSet::in(dir.path()).has_value());
  EXPECT_FALSE(IconSet::in(dir.file("missing")).has_value());
}

// An index whose SVG is missing or unsafe is refused at the lookup, as a
// logo file would be.
TEST(IconSet, AnIconFileIsCheckedLikeAnyLogo) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("index.tsv"), "# test 1: x\nbad\t000000\tBad\nnone\t000000\tNone\n");
  testsupport::writeFile(dir.file("bad.svg"), "<svg><script/></svg>");
  const std::optional<IconSet> set = IconSet::in(dir.path());
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->version(), "test 1");
  EXPECT_EQ(set->size(), 2u);
  EXPECT_THROW((void)set->find("bad"), failure::ValueError);
  EXPECT_THROW((void)set->find("none"), failure::IOError);
}

// A program finds the set relative to its own file, wherever the tree was
// installed or moved to, and finds none when the tree lacks it.
TEST(IconSet, AProgramFindsTheSetBesideItsInstalledTree) {
  testsupport::TempDir tree;
  std::filesystem::create_directories(tree.file("bin"));
  std::filesystem::copy_file(ICON_SET_PROBE, tree.file("bin/probe"));
  const auto run = [&] {
    return testsupport::runProgram(tree.file("bin/probe"), {"Octocat"}, tree.path()).out;
  };
  EXPECT_EQ(run(), "none\n");
  const std::string icons = tree.file("bin/" ICONS_FROM_PROGRAM);
  std::filesystem::create_directories(icons);
  testsupport::writeFile(icons + "/index.tsv",
                         "# made-up set 2: slug, hex, title\ngithub\t181717\tGitHub\toctocat\n");
  testsupport::writeFile(icons + "/github.svg", "<svg viewBox=\"0 0 24 24\"/>");
  EXPECT_EQ(run(), "made-up set 2: GitHub\n");
  // The whole tree moved elsewhere still finds its set.
  std::filesystem::create_directories(tree.file("elsewhere"));
  std::filesystem::rename(tree.file("bin"), tree.file("elsewhere/bin"));
  std::filesystem::rename(tree.file("share"), tree.file("elsewhere/share"));
  EXPECT_EQ(testsupport::runProgram(tree.file("elsewhere/bin/probe"), {"github"}, tree.path()).out,
            "made-up set 2: GitHub\n");
}

// emblem's twin, installed in libexec/emblemwright, finds the set of the
// tree it is installed in as emblem does.
TEST(IconSet, TheTwinFindsTheSetOfItsInstalledTree) {
  testsupport::TempDir tree;
  const std::string twin = tree.file("bin/" TWIN_FROM_BIN "/emblem_dynamic");
  std::filesystem::create_directories(std::filesystem::path(twin).parent_path());
  std::filesystem::copy_file(ICON_SET_PROBE, twin);
  const std::string icons = tree.file("bin/" ICONS_FROM_PROGRAM);
  std::filesystem::create_directories(icons);
  testsupport::writeFile(icons + "/index.tsv",
                         "# made-up set 2: slug, hex, title\ngithub\t181717\tGitHub\toctocat\n");
  testsupport::writeFile(icons + "/github.svg", "<svg viewBox=\"0 0 24 24\"/>");
  EXPECT_EQ(testsupport::runProgram(twin, {"github"}, tree.path()).out, "made-up set 2: GitHub\n");
}

TEST(LogoColour, WhatEachAskMeans) {
  const NamedIcon github{"github", "GitHub", "181717", "<svg/>"};
  struct Case {
    int line;
    std::string_view asked;
    const NamedIcon* named;
    std::string_view colour;
  };
  const Case kCases[] = {
      {__LINE__, "", &github, "#fafafa"},  // the label's text colour
      {__LINE__, "brand", &github, "#181717"},
      {__LINE__, "Brand", &github, "#181717"},
      {__LINE__, "#e05d44", &github, "#e05d44"},
      {__LINE__, "", nullptr, ""},  // a file keeps its colours
      {__LINE__, "brand", nullptr, ""},
      {__LINE__, "#e05d44", nullptr, "#e05d44"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(emblem::logoColour(c.asked, c.named, "#fafafa"), c.colour);
  }
}

TEST(IconTable, AnswersAsTheLookupDoes) {
  const std::optional<IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  const emblem::IconTable table(*set);
  EXPECT_EQ(table.size(), set->size());
  const nlohmann::json icons = packageIcons();
  for (const auto& icon : icons) {
    for (const std::string name : {icon["slug"], icon["title"]}) {
      SCOPED_TRACE(name);
      const NamedIcon* held = table.find(name);
      const std::optional<NamedIcon> read = set->find(name);
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(held->slug, read->slug);
      EXPECT_EQ(held->title, read->title);
      EXPECT_EQ(held->hex, read->hex);
      EXPECT_EQ(held->image, read->image);
    }
  }
  for (std::string_view name : {"c plus plus", "Radio Canada", "  NODE.JS "}) {
    SCOPED_TRACE(name);
    ASSERT_NE(table.find(name), nullptr);
    EXPECT_EQ(table.find(name)->title, set->find(name)->title);
  }
  EXPECT_EQ(table.find("no-such-brand-anywhere"), nullptr);
}

}  // namespace
