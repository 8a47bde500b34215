// Writes one badge, for the gallery tests and the README's pictures:
//   fitted_probe OUT.svg LABEL VALUE [key=value...]
// with the keys font_size, width, height, icon, image_width, image_color,
// style, title, aria (1), id_suffix, link (once or twice), shadow (1: both
// texts, offset 1), revision (1-4, default 4: fitted) and the four colours
// label_color, value_color, label_text_color, value_text_color (an empty
// text colour: the readable one). The default colours let the gallery
// tell the texts' pixels apart: red label text on black, green value text
// on blue.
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
  emblemwright::Revision revision = emblemwright::Revision::fitted;
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t equals = arg.find('=');
    const std::string_view key = arg.substr(0, equals);
    const std::string value(arg.substr(equals + 1));
    if (key == "font_size") options.font_size = svgtext::parseInt(value);
    if (key == "width") options.width = svgtext::parseInt(value);
    if (key == "height") options.height = svgtext::parseInt(value);
    if (key == "icon") options.image_path = value;
    if (key == "image_width") options.image_width = svgtext::parseInt(value);
    if (key == "image_color") options.image_color = value;
    if (key == "style") options.style = value;
    if (key == "title") options.title = value;
    if (key == "aria") options.aria = value == "1";
    if (key == "id_suffix") options.id_suffix = value;
    if (key == "link") options.links.push_back(value);
    if (key == "shadow") options.label_shadow = options.value_shadow = value == "1";
    if (key == "shadow") options.dx = options.dy = 1;
    if (key == "label_color") options.label_color = value;
    if (key == "value_color") options.value_color = value;
    if (key == "label_text_color") options.label_text_color = value;
    if (key == "value_text_color") options.value_text_color = value;
    if (key == "revision") revision = static_cast<emblemwright::Revision>(svgtext::parseInt(value));
  }
  emblemwright::write(emblemwright::makeBadge(options), argv[1], revision);
  return 0;
}
