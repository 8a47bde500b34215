// Every size and position of a badge, as plain numbers. In the revisions
// there are no font metrics: a text is as wide as its byte count times a
// step derived from the font size, and the outer size is whatever the
// record says. The fitted layout measures its texts (fitted_geometry.hpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"

namespace emblemwright::internal {

struct Geometry {
  // In the comments: F font size, H height, nL and nV the label's and the
  // value's byte counts.
  std::int64_t width;           // of the document; the record's width in the revisions
  std::int64_t height;          // the record's H
  std::int64_t fontSize;        // the record's F in the revisions
  std::int64_t iconWidth;       // H with an icon, else 0
  std::int64_t textPad;         // H + 2 with an icon, else 2
  std::int64_t halfFontSize;    // F / 2, toward zero
  std::int64_t labelExtent;     // nL * (F - 2) + icon width
  std::int64_t valueExtent;     // nV * (F - 2) + icon width
  std::string_view radiusText;  // "0" for a square style, else "4"
  std::int64_t radius;          // its value
  std::string_view opacity;     // ".1" for a plastic style, else "0"
  std::int64_t valueBoxX;
  std::int64_t labelBoxWidth;  // depends on the revision
  std::int64_t valueBoxWidth;
  std::int64_t endCapX;
  std::int64_t labelTextX;
  std::int64_t valueTextX;
  double textY;
};

// The geometry of `badge` as `revision` draws it; the fitted layout has
// its own (fitted_geometry.hpp).
// Raises OverflowError "over- or underflow" (procname "sysFatal").
// @pre revision is one of v1-v3
Geometry computeGeometry(const BadgeRecord& badge, Revision revision);

// The corner radius and the gradient opacity that `style` asks for.
void applyStyle(Geometry& g, std::string_view style);

// (F * 0.5) + (H * 0.5) - 1.0 in 64-bit floats: the baseline of both texts.
double textBaseline(std::int64_t fontSize, std::int64_t height);

}  // namespace emblemwright::internal
