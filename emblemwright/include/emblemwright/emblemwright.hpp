// Everything a program needs to build, render and write badges, and to
// catch the failures that rendering and writing raise:
//
//   #include "emblemwright/emblemwright.hpp"
//
// The element tree, its text form and the number texts come along, since
// the library is built on them. The program frame and badge_cli's front end
// are not included: they belong to programs, not to users of the library.
#pragma once

#include "emblemwright/badge.hpp"            // Badge, newBadge, makeBadge, the setters
#include "emblemwright/palette.hpp"          // resolveColor
#include "emblemwright/render.hpp"           // toSvg, write, suggestWidth
#include "emblemwright/revision.hpp"         // Revision, kCurrentRevision
#include "emblemwright/store.hpp"            // StoreOptions, Store, write with options
#include "emblemwright/styles.hpp"           // the style and layout names
#include "emblemwright/failure/failure.hpp"  // ValueError, OverflowError, IOError, ...
#include "emblemwright/metrics/measure.hpp"  // measureText
#include "emblemwright/metrics/upper_case.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "emblemwright/svgtext/string_table.hpp"
