// Everything a program needs to build, render and write badges, and to
// catch the failures that rendering and writing raise:
//
//   #include "emblemwright/emblemwright.hpp"
//
// The element tree, its text form and the number texts come along, since
// the library is built on them. The program frame and badge_cli's front end
// are not included: they belong to programs, not to users of the library.
#pragma once

#include "emblemwright/badge.hpp"     // Badge, newBadge, the setters
#include "emblemwright/render.hpp"    // toSvg, write
#include "emblemwright/revision.hpp"  // Revision, kCurrentRevision
#include "frame/failure.hpp"          // ValueError, OverflowError, IOError, ...
#include "svgtext/base64.hpp"
#include "svgtext/convert.hpp"
#include "svgtext/element.hpp"
#include "svgtext/serialise.hpp"
#include "svgtext/string_table.hpp"
