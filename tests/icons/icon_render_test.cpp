// Every named icon drawn once in a badge: each document is well-formed and
// valid SVG 1.1 (xmllint against the W3C DTD), passes the library's own
// logo check and embeds its logo as SVG; a sample is drawn by rsvg-convert,
// whose pixels of the logo's colour must lie inside the logo's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <thread>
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

// The badge of `icon` as emblem draws it: the icon's SVG handed to the
// library with the colour asked, which the library recolours it in.
std::string badgeOf(const NamedIcon& icon, std::string_view colour) {
  const emblemwright::Badge badge = emblemwright::makeBadge({.label = icon.title,
                                                             .value = "ok",
                                                             .style = "flat",
                                                             .label_color = "#555",
                                                             .value_color = "#4c1",
                                                             .label_text_color = "#fff",
                                                             .value_text_color = "#fff",
                                                             .image_color = std::string(colour),
                                                             .image_data = icon.image});
  return emblemwright::toSvg(badge, emblemwright::Revision::fitted);
}

// The set without its duplicates (a second title for one slug draws the
// same icon).
std::vector<NamedIcon> distinctIcons(const emblem::IconSet& set) {
  std::vector<NamedIcon> icons = set.loadAll();
  icons.erase(std::unique(icons.begin(), icons.end(),
                          [](const NamedIcon& a, const NamedIcon& b) { return a.slug == b.slug; }),
              icons.end());
  return icons;
}

// What `run` gives for each of `count` pieces of work, the pieces shared
// among a few threads.
template <typename Result, typename Run>
std::vector<Result> inParallel(std::size_t count, Run run) {
  std::vector<std::future<Result>> running;
  for (std::size_t i = 0; i < count; ++i) running.push_back(std::async(std::launch::async, run, i));
  std::vector<Result> results;
  for (auto& r : running) results.push_back(r.get());
  return results;
}

// xmllint reads the DTD anew for each file it is given (about 12 ms), so
// the documents are validated many to a file: each badge, on a line of its
// own, is an svg element inside one outer svg element, which the DTD lets
// hold svg elements as the badge's own root does. A fault's line number
// then names the icon. The badges' ids come from their content, so ids of
// different badges do not meet.
TEST(IconSetDrawn, EveryIconInABadgeIsValidSvg11) {
  const std::optional<emblem::IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  const std::vector<NamedIcon> icons = distinctIcons(*set);
  testsupport::TempDir dir;
  const std::size_t files = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::string> contents(files, R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                           R"(xmlns:xlink="http://www.w3.org/1999/xlink">)"
                                           "\n");
  std::vector<std::vector<std::string>> slugsByLine(files, std::vector<std::string>{"", ""});
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const std::string document = badgeOf(icons[i], kColours[i % std::size(kColours)]);
    SCOPED_TRACE(icons[i].slug);
    ASSERT_TRUE(emblemwright::describeImage(document).has_value())
        << emblemwright::internal::whatIsFound(document);
    EXPECT_NE(document.find("href=\"data:image/svg+xml;base64,"), std::string::npos);
    // One line per document, so that a fault's line names its icon.
    ASSERT_EQ(document.find('\n'), std::string::npos);
    contents[i % files] += document + "\n";
    slugsByLine[i % files].push_back(icons[i].slug);
  }
  const std::vector<testsupport::RunResult> runs = inParallel<testsupport::RunResult>(
      files, [&](std::size_t f) {
        const std::string name = "badges" + std::to_string(f) + ".svg";
        testsupport::writeFile(dir.file(name), contents[f] + "</svg>\n");
        return testsupport::runProgram(XMLLINT, {"--noout", "--nonet", "--dtdvalid", SVG11_DTD, name},
                                       dir.path());
      });
  for (std::size_t f = 0; f < files; ++f) {
    SCOPED_TRACE("badges" + std::to_string(f) + ".svg");
    // "badges3.svg:120: element rect: validity error : ..." names the line.
    std::set<std::string> faulty;
    const std::regex at("badges[0-9]+\\.svg:([0-9]+):");
    for (std::sregex_iterator m(runs[f].err.begin(), runs[f].err.end(), at), none; m != none; ++m) {
      const std::size_t line = std::stoul((*m)[1]);
      if (line < slugsByLine[f].size()) faulty.insert(slugsByLine[f][line]);
    }
    std::string named;
    for (const std::string& slug : faulty) named += " " + slug;
    EXPECT_EQ(runs[f].status, 0) << "icons:" << named << "\n" << runs[f].err.substr(0, 2000);
    EXPECT_EQ(runs[f].err, "");
  }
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

// Every 97th icon, each drawn by its own rsvg-convert, a few at a time.
TEST(IconSetDrawn, ASampleDrawsInsideItsBoxInTheAskedColour) {
  const std::optional<emblem::IconSet> set = icontest::builtSet();
  ICONTEST_REQUIRE_SET(set);
  const std::vector<NamedIcon> icons = distinctIcons(*set);
  testsupport::TempDir dir;
  constexpr int kZoom = 4;
  constexpr std::size_t kStep = 97;
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  struct Drawn {
    std::string slug, error;
    int inside = 0, outside = 0;
  };
  const auto draw = [&](const NamedIcon& icon) {
    Drawn d{icon.slug, {}};
    const std::string document = badgeOf(icon, "#ff00ff");
    std::string href;
    const std::optional<Box> box = logoBox(document, href);
    if (!box || href != "data:image/svg+xml") return Drawn{icon.slug, "no SVG logo in: " + document};
    testsupport::writeFile(dir.file(icon.slug + ".svg"), document);
    const testsupport::RunResult r = testsupport::runProgram(
        RSVG_CONVERT, {"--zoom=4", "--output=" + icon.slug + ".png", icon.slug + ".svg"}, dir.path());
    if (r.status != 0) return Drawn{icon.slug, "rsvg-convert: " + r.err};
    const testsupport::Picture picture = testsupport::readPng(dir.file(icon.slug + ".png"));
    if (picture.pixels.empty()) return Drawn{icon.slug, "no picture"};
    for (unsigned y = 0; y < picture.height; ++y) {
      for (unsigned x = 0; x < picture.width; ++x) {
        const testsupport::Rgba& p = picture.at(x, y);
        // Magenta, or its blend with the grey label behind it: a wordmark
        // drawn 14 units high has few pixels of the full colour.
        if (p.r - p.g <= 40 || p.b - p.g <= 40 || std::abs(p.r - p.b) >= 24) continue;
        const double ux = (x + 0.5) / kZoom, uy = (y + 0.5) / kZoom;
        const bool in = ux >= box->x && ux <= box->x + box->width && uy >= box->y &&
                        uy <= box->y + box->height;
        ++(in ? d.inside : d.outside);
      }
    }
    return d;
  };
  const std::vector<std::vector<Drawn>> drawn = inParallel<std::vector<Drawn>>(workers, [&](std::size_t w) {
    std::vector<Drawn> mine;
    for (std::size_t i = w * kStep; i < icons.size(); i += workers * kStep) mine.push_back(draw(icons[i]));
    return mine;
  });
  std::size_t drawnCount = 0;  // every icon of the sample was given to a worker
  for (const std::vector<Drawn>& part : drawn) {
    for (const Drawn& d : part) {
      SCOPED_TRACE(d.slug);
      ++drawnCount;
      EXPECT_EQ(d.error, "");
      EXPECT_GT(d.inside, 20);
      EXPECT_EQ(d.outside, 0);
    }
  }
  EXPECT_EQ(drawnCount, (icons.size() + kStep - 1) / kStep);
}

}  // namespace
