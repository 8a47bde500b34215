// The consumer test's program: renders a badge through the installed
// headers and libraries, writes it to the file named by its argument (the
// test compares it with badge_cli's), and checks that failures raised
// inside the libraries are caught by their types, which a shared build
// with hidden symbols could break.
#include <cstdio>
#include <string>

#include "emblemwright/emblemwright.hpp"

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "consumer: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: consumer OUTPUT.svg");
  using namespace emblemwright;

  // What `badge_cli --label=build --value=passing --width=110 ...` draws.
  const Badge badge = newBadge("build", "passing", "plastic", "#555", "#4c1", "#fff", "#fff", 110, 20);
  setFont(badge, kDefaultFont);
  setFontSize(badge, kDefaultFontSize);
  setIcon(badge, "", "");
  const std::string svg = toSvg(badge, Revision::v2);
  if (svg.front() != '<' || svg.back() != '>') return fail("toSvg gave no document");
  write(badge, argv[1], Revision::v2);

  try {
    svgtext::parseInt("abc");  // raised in emblemwright::svgtext
    return fail("parseInt accepted abc");
  } catch (const failure::ValueError& e) {
    if (e.message() != "invalid integer: abc") return fail("wrong ValueError message");
  }
  try {
    setIcon(badge, "no such icon.png");
    (void)toSvg(badge);  // raised in emblemwright::emblemwright
    return fail("a missing icon was read");
  } catch (const failure::IOError& e) {
    if (e.name() != "IOError") return fail("wrong failure name");
  } catch (const failure::Failure&) {
    return fail("a missing icon raised no IOError");
  }
  return 0;
}
