// The tokenizer's inner steps. They are internal, so that the installed
// interface is the token stream alone (initOptParser and next).
#pragma once

#include <cstddef>
#include <string_view>

#include "emblemwright/cli/opt_parser.hpp"

namespace emblemwright::cli::internal {

// A long option's key and the position just after it in its parameter.
struct Word {
  std::string_view text;
  std::size_t end = 0;
};

// Reads a long option's key from `param` at byte `i`. The key runs up to the
// first blank, tab, ':' or '='; if it starts with '"' it runs to the next '"'
// instead (quotes dropped, `end` just past the closing one, or the end of
// `param` when there is none). The key may be empty.
Word parseWord(std::string_view param, std::size_t i);

// Reads one short option at byte `i` of the current parameter (p.idx must
// name one) into p, and moves p.pos / p.idx / p.inShortState on to the next
// token.
void handleShortOption(OptParser& p, std::size_t i);

}  // namespace emblemwright::cli::internal
