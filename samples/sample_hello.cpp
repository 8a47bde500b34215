// A square-cornered badge with an icon and no gradient, drawn by revision 1.
#include "emblemwright/render.hpp"
#include "emblemwright/frame/frame.hpp"
#include "sample_icon.hpp"

namespace {

void body(int, char**) {
  using namespace emblemwright;
  const Badge badge = newBadge("Hello", "world", "flat square", "#282A36", "fuchsia", "#e0e0e0", "black", 120,
                               20);
  setIcon(badge, samples::kIconPath);
  write(badge, "sample_hello.svg", Revision::v1);
}

}  // namespace

int main(int argc, char** argv) { return frame::run(argc, argv, body); }
