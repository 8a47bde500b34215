// The colours people write on command lines and in URLs, and what each is
// written as in a document. One palette for every front end, so that the
// same words give the same bytes wherever they are asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "emblemwright/export.hpp"

namespace emblemwright {

// The colour `text` names, as it is written into a document, or nothing when
// it names none. Accepted, case-insensitively:
//   the badge palette: brightgreen #4c1, green #97ca00, yellowgreen #a4a61d,
//     yellow #dfb317, orange #fe7d37, red #e05d44, blue #007ec6, grey/gray
//     #555, lightgrey/lightgray #9f9f9f, and the aliases success
//     (brightgreen), important (orange), critical (red), informational
//     (blue), inactive (lightgrey);
//   hex colours with or without '#', of 3, 4, 6 or 8 digits ("#" added);
//   the CSS colour names (written in lower case).
// Palette names resolve to their hex text; CSS names stay names.
EMBLEMWRIGHT_API std::optional<std::string> resolveColor(std::string_view text);

// The text colour that reads best on `background`: "#fff" or "#333",
// whichever has the higher WCAG 2 contrast ratio against it (white on a tie).
// `background` is anything resolveColor accepts, resolved the same way; an
// alpha digit pair is left out (the colour is taken as opaque), and a text
// resolveColor refuses gives "#fff". The fitted layout draws this colour
// for a text whose colour is left empty.
EMBLEMWRIGHT_API std::string_view readableTextOn(std::string_view background);

// One line saying what resolveColor accepts, for error messages.
inline constexpr std::string_view kColorHelp =
    "a palette name (brightgreen, green, yellowgreen, yellow, orange, red, blue, grey, "
    "lightgrey, success, important, critical, informational, inactive), a hex colour of 3, 4, "
    "6 or 8 digits with or without '#', or a CSS colour name";

}  // namespace emblemwright
