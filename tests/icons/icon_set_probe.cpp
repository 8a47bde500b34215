// Prints what IconSet::installed() finds from where this program is: the
// set's version and the title of the icon named on the command line, or
// "none". icon_set_test.cpp copies it into made-up install trees.
#include <cstdio>

#include "icon_set.hpp"

int main(int argc, char** argv) {
  const std::optional<emblem::IconSet> set = emblem::IconSet::installed();
  if (!set) {
    std::puts("none");
    return 0;
  }
  const std::optional<emblem::NamedIcon> icon = argc > 1 ? set->find(argv[1]) : std::nullopt;
  std::printf("%.*s: %s\n", static_cast<int>(set->version().size()), set->version().data(),
              icon ? icon->title.c_str() : "-");
  return 0;
}
