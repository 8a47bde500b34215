// Echoed input made safe to show. A colour, a file name or a URL that a
// person (or an attacker) wrote may hold terminal escapes: ESC ] 0 ; ...
// BEL retitles a terminal, ESC [ 2 J clears it, a line end forges the next
// message. Every message emblem writes about its input, and the service's
// access log, show such bytes escaped, so a message stays one line of
// plain text.
#pragma once

#include <string>
#include <string_view>

namespace emblem {

enum class Shown : unsigned char {
  // C0 controls, DEL, the C1 controls (U+0080 to U+009F) and bytes that are
  // not UTF-8 become \xNN; other text, any script, stays as it is.
  inMessage,
  // For a field of a space-separated log line: also blanks, '"', '\\' and
  // every byte outside printable ASCII.
  inLogField,
};

// Appends `text` to `out` with the bytes `how` names written as \xNN.
void appendPrintable(std::string& out, std::string_view text, Shown how = Shown::inMessage);

// `text` with control bytes written as \xNN: "a\x1b[2Jb".
std::string printable(std::string_view text);

}  // namespace emblem
