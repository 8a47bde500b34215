// A program with no twin (twin.hpp): the twin itself, and the one program
// of builds that are not linked fully static. It runs everything itself.
#include "twin.hpp"

namespace emblem {

bool hasTwin() noexcept { return false; }

void runTwin(char**) noexcept {}

}  // namespace emblem
