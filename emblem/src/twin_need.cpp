// Which runs the twin takes (twin.hpp), from the command line's words.
#include <cstring>

#include "twin.hpp"

namespace emblem {

TwinNeed twinNeedOf(int argc, char** argv) noexcept {
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) return TwinNeed::preferred;
  for (int i = 1; i < argc; ++i) {
    const char* const word = argv[i];
    if (std::strcmp(word, "--") == 0) break;  // what follows is values
    if (std::strncmp(word, "--batch", 7) == 0 && (word[7] == '\0' || word[7] == '=')) {
      return TwinNeed::preferred;
    }
  }
  return TwinNeed::none;
}

}  // namespace emblem
