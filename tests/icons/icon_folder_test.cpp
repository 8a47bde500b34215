// The service operator's icon folder: which files become icons and by what
// names, what is refused at start-up and how it is worded, and how its
// names come before a brand set's, over small folders made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files.hpp"
#include "icon_folder.hpp"
#include "logo.hpp"

namespace {

using emblem::FolderIcon;
using emblem::IconFolder;
using emblemwright::ImageKind;

// The square and the circle differ in their bytes, so comparing an icon's image with one of them
// shows which file it came from.
constexpr std::string_view kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#123456" d="M1 1h22v22H1z"/></svg>)";
constexpr std::string_view kCircle =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><circle cx="12" cy="12" r="9"/></svg>)";

// The fixture's raw bytes, which the tests also cut short, pad or store under an .svg name.
std::string png() { return testsupport::readFile(EMBLEMWRIGHT_FIXTURES "/icon.png"); }

// The folder mixes files to be taken with files to be passed over, and a single read must sort
// them without refusing the folder. Names are then looked up both ways: those that must lead to a
// file, and those that must find nothing.
TEST(IconFolder, TakesSvgAndPngFilesByTheirContent) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("Mark.svg"), std::string(kSquare));
  testsupport::writeFile(dir.file("logo.PNG"), png());
  testsupport::writeFile(dir.file("swapped.svg"), png());  // what it holds decides
  testsupport::writeFile(dir.file("v1.2-dark_mode.svg"), std::string(kCircle));
  // Passed over: other endings, names a URL could not hold plainly, folders.
  testsupport::writeFile(dir.file("notes.txt"), "not an icon");
  testsupport::writeFile(dir.file("photo.jpg"), "not looked at");
  testsupport::writeFile(dir.file("two words.svg"), std::string(kSquare));
  testsupport::writeFile(dir.file("._Mark.svg"), "another system's notes on Mark.svg");
  // The ending is right but this is a directory, so it must not become an icon. The symbolic link
  // below leads to a regular file and does become one, under the link's own name.
  std::filesystem::create_directory(dir.file("folder.svg"));
  std::filesystem::create_symlink(dir.file("Mark.svg"), dir.file("linked.svg"));

  const IconFolder folder = IconFolder::read(dir.path());
  struct Case {
    int line;
    std::string asked, file;
    ImageKind kind;
  };
  const Case kCases[] = {
      {__LINE__, "Mark", "Mark.svg", ImageKind::svg},
      {__LINE__, "mark", "Mark.svg", ImageKind::svg},
      {__LINE__, " MARK\t", "Mark.svg", ImageKind::svg},
      {__LINE__, "logo", "logo.PNG", ImageKind::png},
      {__LINE__, "swapped", "swapped.svg", ImageKind::png},
      {__LINE__, "V1.2-Dark_Mode", "v1.2-dark_mode.svg", ImageKind::svg},
      {__LINE__, "linked", "linked.svg", ImageKind::svg},
  };
  // Lookup ignores case and surrounding blanks, so " MARK\t" finds Mark.svg, while the path found
  // keeps the file's own spelling. The kind follows the bytes: swapped.svg is a PNG.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const FolderIcon* icon = folder.find(c.asked);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->path, dir.file(c.file));
    EXPECT_EQ(icon->kind, c.kind);
    EXPECT_EQ(icon->image, testsupport::readFile(dir.file(c.file)));
  }
  // An icon's name excludes its ending, so "Mark.svg" finds nothing although "Mark" does. The
  // empty name and one that climbs out of the folder also give null rather than an error.
  for (const char* name : {"notes", "photo", "two words", "folder", "Mark.svg", "", "../Mark", "._Mark"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(folder.find(name), nullptr);
  }
  // Three of the seven rows ask for Mark.svg, so the folder holds 7 - 2 = 5 icons. Another row for
  // a file already listed must raise the 2.
  EXPECT_EQ(folder.size(), std::size(kCases) - 2);
}

TEST(IconFolder, RefusesAFolderItCannotServeNamingTheFile) {
  struct Case {
    int line;
    std::vector<std::pair<std::string, std::string>> files;
    std::string why;  // after "invalid --icons 'DIR': ", DIR/ standing for the folder
  };
  // The first 20 bytes of a PNG end inside its header chunk, before the height. The 600 bytes
  // added to big.png pass the limit whatever the fixture's size. Names that differ in case or
  // ending alone collide, and the message lists the pair in byte order, capitals first, although
  // these rows write the other file first. The last row needs a file system that tells b.svg from
  // b.SVG.
  const Case kCases[] = {
      {__LINE__,
       {{"page.svg", "<html><body>hello</body></html>"}},
       "`DIR/page.svg` is not an image (found HTML)"},
      {__LINE__, {{"empty.png", ""}}, "`DIR/empty.png` is not an image (found nothing)"},
      {__LINE__, {{"cut.png", png().substr(0, 20)}}, "`DIR/cut.png` is not an image (found a truncated PNG)"},
      {__LINE__,
       {{"run.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>)"}},
       "`DIR/run.svg` is not an image (found an SVG document with a <script> element (line 1))"},
      {__LINE__,
       {{"big.png", png() + std::string(600, '\0')}},
       "icon `DIR/big.png` is larger than 600 bytes"},
      {__LINE__,
       {{"a.png", png()}, {"A.svg", std::string(kSquare)}},
       "`A.svg` and `a.png` are both the icon a"},
      {__LINE__,
       {{"b.svg", std::string(kSquare)}, {"b.SVG", std::string(kCircle)}},
       "`b.SVG` and `b.svg` are both the icon b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    testsupport::TempDir dir;
    for (const auto& [name, bytes] : c.files) testsupport::writeFile(dir.file(name), bytes);
    std::string why = c.why;
    // Three bytes are replaced, so the slash after DIR stays. The collision rows name their files
    // without the folder and are left as they are.
    if (const std::size_t at = why.find("DIR/"); at != std::string::npos) why.replace(at, 3, dir.path());
    try {
      IconFolder::read(dir.path(), 600);
      // Reached when read() returns instead of throwing; the failure is recorded and the remaining
      // rows still run.
      ADD_FAILURE() << "the folder was taken";
    } catch (const emblem::UsageError& e) {
      EXPECT_EQ(std::string(e.what()), "invalid --icons '" + dir.path() + "': " + why);
    }
  }
  // The temporary TempDir ends with this statement and its path alone is kept, so the folder read
  // next is no longer there.
  const std::string missing = testsupport::TempDir().path();
  EXPECT_THROW(IconFolder::read(missing), emblem::UsageError);
}

// A brand set of two icons, as the build makes it: its index and an SVG
// per slug.
class SetAndFolder : public testing::Test {
 protected:
  // The two sources overlap on purpose: github and nodedotjs are in both, gitlab is in the set
  // alone and house in the folder alone. The set's drawings are all circles and the folder's are
  // squares or the PNG, so an image tells its source.
  void SetUp() override {
    testsupport::writeFile(setDir_.file("index.tsv"),
                           "# simple-icons 0.0.0: slug, hex, title, other names\n"
                           "github\t181717\tGitHub\n"
                           "gitlab\tFC6D26\tGitLab\n"
                           "nodedotjs\t5FA04E\tNode.js\tnode.js\n");
    for (const char* slug : {"github", "gitlab", "nodedotjs"})
      testsupport::writeFile(setDir_.file(std::string(slug) + ".svg"), std::string(kCircle));
    testsupport::writeFile(folderDir_.file("GitHub.svg"), std::string(kSquare));
    testsupport::writeFile(folderDir_.file("nodedotjs.png"), png());
    testsupport::writeFile(folderDir_.file("house.svg"), std::string(kSquare));
    // Read after the last file is written, because reading decides which icons the folder has. The
    // pointer is shared so that a test can give the same folder to several LoadedLogos.
    folder_ = std::make_shared<const IconFolder>(IconFolder::read(folderDir_.path()));
  }
  testsupport::TempDir setDir_, folderDir_;
  std::shared_ptr<const IconFolder> folder_;
};

TEST_F(SetAndFolder, TheOperatorsNamesComeFirst) {
  const emblem::LoadedLogos logos(emblem::IconSet::in(setDir_.path()), folder_);
  struct Case {
    int line;
    std::string asked;
    std::string image, hex;  // hex empty: the operator's icon
  };
  const Case kCases[] = {
      {__LINE__, "github", std::string(kSquare), ""},
      {__LINE__, "GITHUB", std::string(kSquare), ""},
      // The set finds the slug nodedotjs, which the operator's file shadows.
      {__LINE__, "Node.js", png(), ""},
      {__LINE__, "nodedotjs", png(), ""},
      {__LINE__, "house", std::string(kSquare), ""},
      {__LINE__, "GitLab", std::string(kCircle), "FC6D26"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // The image shows which source answered, and the hex confirms it: the operator's icons carry
    // no brand colour, while gitlab brings the FC6D26 of its index line.
    const std::optional<emblem::NamedIcon> icon = logos.find(c.asked);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->image, c.image);
    EXPECT_EQ(icon->hex, c.hex);
  }
  // With a set present, a name neither source knows is an empty result. Without a set, the same
  // kind of miss throws UsageError, as the last line of this test checks.
  EXPECT_FALSE(logos.find("bitbucket").has_value());

  // Without a set the folder still answers; any other name says why not.
  const emblem::LoadedLogos folderOnly(std::nullopt, folder_);
  EXPECT_EQ(folderOnly.find("github")->image, kSquare);
  EXPECT_THROW(folderOnly.find("gitlab"), emblem::UsageError);
}

TEST_F(SetAndFolder, TheOperatorsIconsKeepTheirColoursUnlessOneIsAsked) {
  const emblem::LoadedLogos logos(emblem::IconSet::in(setDir_.path()), folder_);
  struct Case {
    int line;
    std::string logo;
    std::optional<std::string> colour;
    // The image_color left in the badge's options; empty means that the icon keeps its own
    // colours.
    std::string drawnIn;
    bool warned;
  };
  // "node.js" goes through the set's index to nodedotjs and so to the operator's PNG, which cannot
  // be recoloured: asking for red leaves the colour empty and gives one warning. "brand" on gitlab
  // becomes "#" and its index hex, while on github, whose operator's icon has no hex, it changes
  // nothing and does not warn.
  const Case kCases[] = {
      {__LINE__, "github", std::nullopt, "", false},
      {__LINE__, "github", "brand", "", false},  // no brand colour: its own
      {__LINE__, "github", "red", "#e05d44", false},
      {__LINE__, "node.js", std::nullopt, "", false},
      {__LINE__, "node.js", "red", "", true},             // PNG pixels take no colour
      {__LINE__, "gitlab", std::nullopt, "#fff", false},  // the set's, as always
      {__LINE__, "gitlab", "brand", "#FC6D26", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    emblem::ResolvedBadge badge = emblem::resolve(
        {.label = "a", .value = "b", .logo = c.logo, .logo_color = c.colour});
    // attachLogo changes the badge in place and returns the warnings, so the colour is checked
    // after this call.
    const std::vector<std::string> warnings = emblem::attachLogo(badge, logos);
    EXPECT_EQ(badge.options.image_color, c.drawnIn);
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
  }
}

}  // namespace
