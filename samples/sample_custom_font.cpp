// A badge with an icon and its own font family, drawn by revision 1.
#include "emblemwright/render.hpp"
#include "emblemwright/frame/frame.hpp"
#include "sample_icon.hpp"

namespace {

void body(int, char**) {
  using namespace emblemwright;
  const Badge badge = newBadge("Programming language:", "Lumen", "plastic", "#282A36", "fuchsia", "#e0e0e0",
                               "#333", 220, 20);
  setIcon(badge, samples::kIconPath);
  setFont(badge, "Monospace");
  write(badge, "sample_custom_font.svg", Revision::v1);
}

}  // namespace

int main(int argc, char** argv) { return frame::run(argc, argv, body); }
