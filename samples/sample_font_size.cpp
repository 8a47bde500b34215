// A taller badge with an icon and a larger font, drawn by revision 1.
#include "emblemwright/render.hpp"
#include "emblemwright/frame/frame.hpp"
#include "sample_icon.hpp"

namespace {

void body(int, char**) {
  using namespace emblemwright;
  const Badge badge = newBadge("Programming language:", "Lumen", "plastic", "#282A36", "fuchsia", "#e0e0e0",
                               "#333", 256, 32);
  setFontSize(badge, 14);
  setIcon(badge, samples::kIconPath);
  write(badge, "sample_font_size.svg", Revision::v1);
}

}  // namespace

int main(int argc, char** argv) { return frame::run(argc, argv, body); }
