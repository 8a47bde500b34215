// Every size and position of a badge, as plain numbers. There are no font
// metrics: a text is as wide as its byte count times a step derived from the
// font size, and the outer size is whatever the record says.
#pragma once

#include <cstdint>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"

namespace emblemwright::internal {

struct Geometry {
  // The document's size and the font size it writes: a layout may choose
  // them; revisions 1-3 take them from the record.
  std::int64_t width;
  std::int64_t height;
  std::int64_t fontSize;
  std::int64_t iconWidth;      // H with an icon, else 0
  std::int64_t textPad;        // H + 2 with an icon, else 2
  std::int64_t charStep;       // F - 3
  std::int64_t halfFontSize;   // F / 2, toward zero
  std::int64_t labelExtent;    // nL * (F - 2) + icon width
  std::int64_t valueExtent;    // nV * (F - 2) + icon width
  std::string_view radiusText; // "0" for a square style, else "4"
  std::int64_t radius;         // its value
  std::string_view opacity;    // ".1" for a plastic style, else "0"
  std::int64_t valueBoxX;
  std::int64_t labelBoxWidth;  // depends on the revision
  std::int64_t valueBoxWidth;
  std::int64_t endCapX;
  std::int64_t labelTextX;
  std::int64_t valueTextX;
  double textY;
};

// The geometry of `badge` as `revision` draws it.
// Raises OverflowError "over- or underflow" (procname "sysFatal").
Geometry computeGeometry(const BadgeRecord& badge, Revision revision);

}  // namespace emblemwright::internal
