// A real browser shows the badge: headless Chromium loads a page whose
// image comes from the service, and the screenshot has the badge's colours;
// and a page of README badge URLs of every form, every image drawn at the
// size its document gives, with the colours asked for.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chromium.hpp"
#include "files.hpp"
#include "run_program.hpp"
#include "service.hpp"

namespace {

struct Rgb {
  int r, g, b;
};

std::vector<Rgb> readPng(const std::string& path, unsigned& width, unsigned& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  std::vector<Rgb> pixels;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return pixels;
}

bool near(const Rgb& p, const Rgb& want) {
  // The flat style's sheen shades a box by up to a tenth toward #bbb or black.
  constexpr int kTolerance = 24;
  return std::abs(p.r - want.r) <= kTolerance && std::abs(p.g - want.g) <= kTolerance &&
         std::abs(p.b - want.b) <= kTolerance;
}

// Chromium in `dir`, stopped after a minute if it has not ended.
testsupport::RunResult chromium(const testsupport::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = testsupport::chromiumCommand(CHROMIUM, dir.file("profile"));
  all.insert(all.begin(), "60");
  all.insert(all.end(), {"--force-device-scale-factor=1", "--hide-scrollbars"});
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram(TIMEOUT, all, dir.path());
}

TEST(Browser, ChromiumShowsTheBadgesColours) {
  servetest::Service service({"--access-log", "off"});
  testsupport::TempDir dir;
  const std::string page = dir.file("page.html");
  testsupport::writeFile(page,
                         "<!doctype html><html><body style=\"margin:0;background:#ffffff\">"
                         "<img src=\"" +
                             service.url("/badge/build/passing/green") + "\"></body></html>\n");
  const std::string shot = dir.file("shot.png");
  const auto run = chromium(dir, {"--window-size=300,60", "--screenshot=" + shot, "file://" + page});
  ASSERT_EQ(run.status, 0) << run.err;
  unsigned width = 0, height = 0;
  const std::vector<Rgb> pixels = readPng(shot, width, height);
  ASSERT_FALSE(pixels.empty()) << "no screenshot";

  // The label is grey #555 and the value green #97ca00, the label on the
  // left; counted rather than probed, so a change of layout keeps the test.
  const Rgb grey{0x55, 0x55, 0x55}, green{0x97, 0xca, 0x00};
  std::size_t greys = 0, greens = 0;
  long greyX = 0, greenX = 0;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const Rgb& p = pixels[y * width + x];
      if (near(p, grey)) {
        ++greys;
        greyX += x;
      } else if (near(p, green)) {
        ++greens;
        greenX += x;
      }
    }
  }
  EXPECT_GT(greys, 200u);
  EXPECT_GT(greens, 200u);
  if (greys > 0 && greens > 0) {
    EXPECT_LT(greyX / static_cast<long>(greys), greenX / static_cast<long>(greens));
  }
}

// A number attribute of the document's root: width="96".
int rootNumber(const std::string& svg, const std::string& name) {
  const std::string root = svg.substr(0, svg.find('>'));
  const std::size_t at = root.find(" " + name + "=\"");
  return at == std::string::npos ? -1 : std::atoi(root.c_str() + at + name.size() + 3);
}

TEST(Browser, ReadmeUrlsOfEveryFormAreAllDrawn) {
  struct Case {
    std::string target;
    std::string valueColour;  // "#rrggbb" the value part is drawn in, or empty: not checked
  };
  // The forms README badges are written in, a colour in each of its forms,
  // every style, the texts of several scripts.
  const std::vector<Case> kCases = {
      {"/badge/build-passing-brightgreen", "#44cc11"},
      {"/badge/Blog-blue", "#007ec6"},
      {"/badge/v1.0.0-orange.svg", "#fe7d37"},
      {"/badge/coverage-93%25-yellowgreen", "#a4a61d"},
      {"/badge/license/MIT/blue.svg", "#007ec6"},
      {"/badge/version/v1.2.3", "#007ec6"},
      {"/badge/my__project-v1.0--beta-orange", "#fe7d37"},
      {"/badge/hello%20world-big_deal-green", "#97ca00"},
      {"/badge/a_b-c-red?label=build", "#e05d44"},
      {"/badge/x-only-critical?label=", "#e05d44"},
      {"/badge/status-ok-red?color=success", "#44cc11"},
      {"/badge/style-flat--square-blue?style=flat-square", "#007ec6"},
      {"/badge/style-plastic-blue?style=plastic", ""},
      {"/badge/style-for--the--badge-blue?style=for-the-badge", "#007ec6"},
      {"/badge/stars-1.2k-blue?style=social", ""},
      {"/badge/label-colour-blue?labelColor=%23e05d44", "#007ec6"},
      {"/badge/label-colour-blue?label_color=black", "#007ec6"},
      {"/badge/rgb-colour-rgb(0,128,255)", "#0080ff"},
      {"/badge/hsl-colour-hsl(120,100%25,25%25)", "#008000"},
      {"/badge/python-3.12-3776AB", "#3776ab"},
      {"/badge/cache-1h-purple?cacheSeconds=3600", "#800080"},
      {"/badge/tracked-yes-green?utm_source=readme&v=2", "#97ca00"},
      {"/badge/docs-read-blue?link=https%3A%2F%2Fexample.org", "#007ec6"},
      {"/badge/caf%C3%A9-%E2%9C%93-green", "#97ca00"},
      {"/badge/%E4%B8%AD%E6%96%87-%D8%B9%D8%B1%D8%A8%D9%8A-blue", "#007ec6"},
      {"/badge/rocket-%F0%9F%9A%80-teal", "#008080"},
  };
  servetest::Service service({"--access-log", "off"});
  testsupport::TempDir dir;
  constexpr int kRowHeight = 40;
  std::string page =
      "<!doctype html><html><head><meta charset=\"utf-8\"></head>"
      "<body style=\"margin:0;background:#ffffff\">";
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    const servetest::Response r = servetest::curl({"--globoff", service.url(kCases[i].target)});
    ASSERT_EQ(r.status, 200) << kCases[i].target << "\n" << r.body;
    sizes.emplace_back(rootNumber(r.body, "width"), rootNumber(r.body, "height"));
    page += "<img style=\"position:absolute;left:10px;top:" + std::to_string(i * kRowHeight) + "px\" src=\"" +
            service.url(kCases[i].target) + "\">";
  }
  // Once everything has loaded, each image's state replaces the page's
  // title, which --dump-dom then shows.
  page +=
      "<script>window.addEventListener('load', () => { document.title = "
      "Array.from(document.images, i => (i.complete && i.naturalWidth > 0 ? i.naturalWidth + 'x' + "
      "i.naturalHeight : 'broken')).join(' '); });</script></body></html>\n";
  testsupport::writeFile(dir.file("page.html"), page);

  const auto dumped = chromium(
      dir, {"--virtual-time-budget=10000", "--dump-dom", "file://" + dir.file("page.html")});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  const std::size_t open = dumped.out.find("<title>"), close = dumped.out.find("</title>");
  ASSERT_NE(open, std::string::npos) << dumped.out;
  std::vector<std::string> drawn;
  std::string states = dumped.out.substr(open + 7, close - open - 7);
  for (std::size_t at = 0; at <= states.size();) {
    const std::size_t blank = std::min(states.find(' ', at), states.size());
    drawn.push_back(states.substr(at, blank - at));
    at = blank + 1;
  }
  ASSERT_EQ(drawn.size(), kCases.size()) << states;
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(kCases[i].target);
    EXPECT_EQ(drawn[i], std::to_string(sizes[i].first) + "x" + std::to_string(sizes[i].second));
  }

  const std::string shot = dir.file("shot.png");
  const auto taken = chromium(
      dir, {"--virtual-time-budget=10000", "--window-size=800," + std::to_string(kCases.size() * kRowHeight),
            "--screenshot=" + shot, "file://" + dir.file("page.html")});
  ASSERT_EQ(taken.status, 0) << taken.err;
  unsigned width = 0, height = 0;
  const std::vector<Rgb> pixels = readPng(shot, width, height);
  ASSERT_FALSE(pixels.empty()) << "no screenshot";
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    if (kCases[i].valueColour.empty()) continue;
    SCOPED_TRACE(kCases[i].target);
    const unsigned long hex = std::strtoul(kCases[i].valueColour.c_str() + 1, nullptr, 16);
    const Rgb want{static_cast<int>(hex >> 16), static_cast<int>((hex >> 8) & 0xff),
                   static_cast<int>(hex & 0xff)};
    std::size_t matching = 0;
    for (unsigned y = static_cast<unsigned>(i * kRowHeight); y < (i + 1) * kRowHeight && y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) matching += near(pixels[y * width + x], want);
    }
    EXPECT_GT(matching, 60u);
  }
}

}  // namespace
