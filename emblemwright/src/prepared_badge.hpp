// The one step every public entry of the renderer takes first (the string
// and buffer forms of toSvg, the streamed form, write's rendering,
// suggestWidth and the reference path): the null check, the well-formed
// texts a layout promises, and the geometry. A layout's writer then starts
// from what this holds, so no entry can skip a check or disagree with
// another about the record it draws. The fitted layout's entries take its
// own step instead (readFitted, fitted_badge.hpp), after the same null
// check.
#pragma once

#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"
#include "geometry.hpp"

namespace emblemwright::internal {

class PreparedBadge {
 public:
  // Raises ValueError "badge is null" with `procname` for a null badge,
  // and OverflowError "over- or underflow" when a size leaves the int64
  // range. Reads no file.
  PreparedBadge(const Badge& badge, Revision revision, std::string_view procname);
  PreparedBadge(const PreparedBadge&) = delete;
  PreparedBadge& operator=(const PreparedBadge&) = delete;

  // The record as the layout draws it: the badge's own, or a copy whose
  // texts were made well-formed where the layout promises well-formed XML.
  const BadgeRecord& record() const noexcept { return *record_; }
  Revision revision() const noexcept { return revision_; }
  const Geometry& geometry() const noexcept { return geometry_; }

 private:
  Badge mended_;  // holds the copy, when one was needed
  const BadgeRecord* record_;
  Revision revision_;
  Geometry geometry_;
};

}  // namespace emblemwright::internal
