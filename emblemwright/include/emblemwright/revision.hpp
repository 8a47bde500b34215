// The three renderer revisions and everything that differs between them.
//
// Each program is built with one revision, fixed in its main body. The
// renderer has a single path that asks these traits; no other code tests the
// revision.
#pragma once

#include <cstdint>

namespace emblemwright {

// v1-v3 are the exact, specified geometries; fitted measures the texts and
// is the layout meant for people (readable at any text length).
enum class Revision : std::uint8_t { v1 = 1, v2 = 2, v3 = 3, fitted = 4 };

inline constexpr Revision kCurrentRevision = Revision::v3;

// How the width of the label box follows from the label extent L.
enum class LabelBoxRule : std::uint8_t {
  extentMinusFontSize,    // L - F   (revision 1)
  extent,                 // L       (revision 2)
  extentMinusLabelBytes,  // L - nL  (revision 3)
};

struct RevisionTraits {
  LabelBoxRule labelBox;
  // The defs/filter block, a filter attribute on each text, and the record's
  // shadow fields.
  bool shadowFilters;
};

constexpr RevisionTraits traitsOf(Revision revision) noexcept {
  switch (revision) {
    case Revision::v1: return {LabelBoxRule::extentMinusFontSize, false};
    case Revision::v2: return {LabelBoxRule::extent, false};
    case Revision::v3: break;
    case Revision::fitted: break;  // TODO(fitted layout): its own row
  }
  return {LabelBoxRule::extentMinusLabelBytes, true};
}

}  // namespace emblemwright
