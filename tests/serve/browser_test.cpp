// A real browser shows the badge: headless Chromium loads a page whose
// image comes from the service, and the screenshot has the badge's colours.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <string>
#include <vector>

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

TEST(Browser, ChromiumShowsTheBadgesColours) {
  servetest::Service service({"--access-log", "off"});
  testsupport::TempDir dir;
  const std::string page = dir.file("page.html");
  testsupport::writeFile(page,
                         "<!doctype html><html><body style=\"margin:0;background:#ffffff\">"
                         "<img src=\"" +
                             service.url("/badge/build/passing/green") + "\"></body></html>\n");
  const std::string shot = dir.file("shot.png");
  std::vector<std::string> args = {"60",
                                   CHROMIUM,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + dir.file("profile"),
                                   "--force-device-scale-factor=1",
                                   "--hide-scrollbars",
                                   "--window-size=300,60",
                                   "--screenshot=" + shot,
                                   "file://" + page};
  // Chromium's sandbox cannot start for root; as anyone else it stays on.
  if (::geteuid() == 0) args.insert(args.begin() + 2, "--no-sandbox");
  const auto run = testsupport::runProgram(TIMEOUT, args, dir.path());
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

}  // namespace
