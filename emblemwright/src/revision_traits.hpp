// Everything that differs between the ways of drawing, in one table, so a
// reader sees all the differences at once and the renderer has one path.
#pragma once

#include <cstdint>

#include "emblemwright/revision.hpp"

namespace emblemwright::internal {

// How sizes and positions are found.
enum class Layout : std::uint8_t {
  byteCounts,  // a text is its byte count times a step (revisions 1-3)
  fitted,      // texts measured, each part fitted to its text
};

// How the width of the label box follows from the label extent L
// (byteCounts only).
enum class LabelBoxRule : std::uint8_t {
  extentMinusFontSize,    // L - F   (revision 1)
  extent,                 // L       (revision 2)
  extentMinusLabelBytes,  // L - nL  (revision 3)
};

struct RevisionTraits {
  Layout layout;
  LabelBoxRule labelBox;
  // The defs/filter block, a filter attribute on each text, and the record's
  // shadow fields.
  bool shadowFilters;
  // Control bytes and invalid UTF-8 in the record's texts are written as
  // U+FFFD, so that every document is well-formed XML. The revisions pass
  // bytes through as they are.
  bool wellFormedTexts;
};

constexpr RevisionTraits traitsOf(Revision revision) noexcept {
  switch (revision) {
    case Revision::v1: return {Layout::byteCounts, LabelBoxRule::extentMinusFontSize, false, false};
    case Revision::v2: return {Layout::byteCounts, LabelBoxRule::extent, false, false};
    case Revision::v3: break;
    case Revision::fitted: return {Layout::fitted, LabelBoxRule::extentMinusLabelBytes, true, true};
  }
  return {Layout::byteCounts, LabelBoxRule::extentMinusLabelBytes, true, false};
}

}  // namespace emblemwright::internal
