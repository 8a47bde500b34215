// A badge with a drop shadow behind its label, drawn by the current
// renderer. The shadow fields have no setter; they are assigned directly.
#include "emblemwright/render.hpp"
#include "emblemwright/frame/frame.hpp"

namespace {

void body(int, char**) {
  using namespace emblemwright;
  const Badge badge = newBadge("Open source", "\xE2\x9D\xA4", "plastic", "#77dd77", "#212121", "#e0e0e0",
                               "#dd7777", 100, 20);
  badge->label_shadow = true;
  badge->value_shadow = false;
  badge->dx = 1;
  badge->dy = 1;
  write(badge, "sample_shadow.svg", Revision::v3);
}

}  // namespace

int main(int argc, char** argv) { return frame::run(argc, argv, body); }
