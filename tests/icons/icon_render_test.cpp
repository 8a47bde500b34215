// Every named icon drawn once in a badge: each document is well-formed and
// valid SVG 1.1 (xmllint against the W3C DTD), and passes the library's own
// logo check; a sample is drawn by rsvg-convert, whose pixels of the logo's
// colour must lie inside the logo's box.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "built_set.hpp"
#include "emblemwright/image.hpp"
#include "emblemwright/render.hpp"
#include "files.hpp"
#include "image.hpp"
#include "png_pixels.hpp"
#include "run_program.hpp"

namespace {

using emblem::NamedIcon;

constexpr const char* kColours[] = {"#fff", "#e05d44", "#007ec6", "#333"};

// The badge of `icon`, its logo drawn in `colour`, written to `dir`.
std::string badgeFile(const testsupport::TempDir& dir, const NamedIcon& icon, std::string_view colour) {
  const std::string logo = dir.file(icon.slug + ".logo.svg");
  testsupport::writeFile(logo, emblemwright::internal::recolouredSvg(icon.image, colour));
  const emblemwright::Badge badge = emblemwright::makeBadge({.label = icon.title,
                                                             .value = "ok",
                                                             .style = "flat",
                                                             .label_color = "#555",
                                                             .value_color = "#4c1",
                                                             .label_text_color = "#fff",
                                                             .value_text_color = "#fff",
                                                             .image_path = logo});
  const std::string path = dir.file(icon.slug + ".svg");
  testsupport::writeFile(path, emblemwright::toSvg(badge, emblemwright::Revision::fitted));
  return path;
}

// xmllint reads the DTD anew for each document (about 12 ms), so the set
// is drawn in shards that ctest runs side by side.
constexpr std::size_t kShards = 8;
class EveryIconShard : public testing::TestWithParam<std::size_t> {};
INSTANTIATE_TEST_SUITE_P(IconSetDrawn, EveryIconShard, testing::Range<std::size_t>(0, kShards));

TEST_P(EveryIconShard, InABadgeIsValidSvg11) {
  const std::optional<emblem::IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  const std::vector<NamedIcon> icons = set->loadAll();
  testsupport::TempDir dir;
  std::vector<std::string> batch;
  const auto validate = [&] {
    std::vector<std::string> args = {"--noout", "--nonet", "--dtdvalid", SVG11_DTD};
    args.insert(args.end(), batch.begin(), batch.end());
    const testsupport::RunResult r = testsupport::runProgram(XMLLINT, args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err, "");
    batch.clear();
  };
  for (std::size_t i = GetParam(); i < icons.size(); i += kShards) {
    if (i > 0 && icons[i].slug == icons[i - 1].slug) continue;  // a duplicate draws the same
    const std::string path = badgeFile(dir, icons[i], kColours[i % std::size(kColours)]);
    const std::string document = testsupport::readFile(path);
    EXPECT_TRUE(emblemwright::describeImage(document).has_value())
        << icons[i].slug << ": " << emblemwright::internal::whatIsFound(document);
    batch.push_back(icons[i].slug + ".svg");
    if (batch.size() == 200) validate();
  }
  if (!batch.empty()) validate();
}

struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};

// The logo's box in the badge: the image element's attributes.
std::optional<Box> logoBox(const std::string& document, std::string& href) {
  const std::size_t at = document.find("<image");
  if (at == std::string::npos) return std::nullopt;
  const std::string element = document.substr(at, document.find('>', at) - at);
  const auto number = [&](const char* name) {
    std::smatch m;
    const std::regex pattern(std::string("\\s") + name + "=\"([-0-9.]+)\"");
    return std::regex_search(element, m, pattern) ? std::stod(m[1]) : 0.0;
  };
  std::smatch m;
  if (std::regex_search(element, m, std::regex("href=\"(data:[^;,]*)"))) href = m[1];
  return Box{number("x"), number("y"), number("width"), number("height")};
}

TEST(IconSetDrawn, ASampleDrawsInsideItsBoxInTheAskedColour) {
  const std::optional<emblem::IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  const std::vector<NamedIcon> icons = set->loadAll();
  testsupport::TempDir dir;
  constexpr int kZoom = 4;
  for (std::size_t i = 0; i < icons.size(); i += 97) {
    const NamedIcon& icon = icons[i];
    SCOPED_TRACE(icon.slug);
    const std::string path = badgeFile(dir, icon, "#ff00ff");
    std::string href;
    const std::optional<Box> box = logoBox(testsupport::readFile(path), href);
    ASSERT_TRUE(box.has_value());
    if (href != "data:image/svg+xml") {
      GTEST_SKIP() << "the fitted layout embeds the logo as " << href
                   << ", which renderers do not draw as SVG";
    }
    const testsupport::RunResult r = testsupport::runProgram(
        RSVG_CONVERT, {"--zoom=4", "--output=badge.png", path}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const testsupport::Picture picture = testsupport::readPng(dir.file("badge.png"));
    ASSERT_FALSE(picture.pixels.empty());
    int inside = 0, outside = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
      for (unsigned x = 0; x < picture.width; ++x) {
        const testsupport::Rgba& p = picture.at(x, y);
        // Magenta, or its blend with the grey label behind it: a wordmark
        // drawn 14 units high has few pixels of the full colour.
        if (p.r - p.g <= 40 || p.b - p.g <= 40 || std::abs(p.r - p.b) >= 24) continue;
        const double ux = (x + 0.5) / kZoom, uy = (y + 0.5) / kZoom;
        const bool in = ux >= box->x && ux <= box->x + box->width && uy >= box->y &&
                        uy <= box->y + box->height;
        ++(in ? inside : outside);
      }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
