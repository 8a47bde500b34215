// Writes one badge in the fitted layout, for the gallery test:
//   fitted_probe OUT.svg LABEL VALUE [font_size=N] [width=N] [icon=PATH] [style=S]
// The colours are fixed so that the test can tell the texts' pixels apart:
// red label text on black, green value text on blue.
#include <cstdio>
#include <string>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/svgtext/convert.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: fitted_probe OUT.svg LABEL VALUE [key=value...]\n", stderr);
    return 2;
  }
  emblemwright::BadgeOptions options{.label = argv[2],
                                     .value = argv[3],
                                     .style = "flat",
                                     .label_color = "#000000",
                                     .value_color = "#0000ff",
                                     .label_text_color = "#ff0000",
                                     .value_text_color = "#00ff00"};
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t equals = arg.find('=');
    const std::string_view key = arg.substr(0, equals);
    const std::string value(arg.substr(equals + 1));
    if (key == "font_size") options.font_size = svgtext::parseInt(value);
    if (key == "width") options.width = svgtext::parseInt(value);
    if (key == "icon") options.image_path = value;
    if (key == "style") options.style = value;
  }
  emblemwright::write(emblemwright::makeBadge(options), argv[1], emblemwright::Revision::fitted);
  return 0;
}
