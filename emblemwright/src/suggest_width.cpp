// suggestWidth: the width a badge needs in a given way of drawing. In the
// revisions only the value text's right end depends on the width; in the
// fitted layout the width follows from both texts anyway. It takes the
// renderer's entry step like every other entry, so it sees the record the
// layout draws (texts made well-formed where the layout promises it) and
// raises what toSvg raises.
#include "checked.hpp"
#include "emblemwright/metrics/measure.hpp"
#include "emblemwright/render.hpp"
#include "fitted_geometry.hpp"
#include "null_badge.hpp"
#include "prepared_badge.hpp"
#include "revision_traits.hpp"

namespace emblemwright {

std::int64_t suggestWidth(const Badge& badge, Revision revision) {
  // The fitted layout's natural width, before a chosen one widens the value
  // part, through its own entry step.
  if (internal::traitsOf(revision).layout == internal::Layout::fitted) {
    return internal::fittedNaturalWidth(internal::recordOf(badge, "suggestWidth"));
  }
  const internal::PreparedBadge prepared(badge, revision, "suggestWidth");
  const BadgeRecord& b = prepared.record();
  const internal::Geometry& g = prepared.geometry();
  return internal::checkedAdd(internal::checkedAdd(g.valueTextX, metrics::measureText(b.value, b.font_size)),
                              internal::fittedPadding(b.font_size));
}

}  // namespace emblemwright
