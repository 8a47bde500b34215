// suggestWidth: the width a badge needs in a given way of drawing. In the
// revisions only the value text's right end depends on the width; in the
// fitted layout the width follows from both texts anyway.
#include "checked.hpp"
#include "emblemwright/metrics/measure.hpp"
#include "emblemwright/render.hpp"
#include "fitted_geometry.hpp"
#include "geometry.hpp"
#include "revision_traits.hpp"

namespace emblemwright {

std::int64_t suggestWidth(const Badge& badge, Revision revision) {
  const BadgeRecord& b = *badge;
  if (internal::traitsOf(revision).layout == internal::Layout::fitted) {
    return internal::fittedNaturalWidth(b);
  }
  const internal::Geometry g = internal::computeGeometry(b, revision);
  return internal::checkedAdd(internal::checkedAdd(g.valueTextX, metrics::measureText(b.value, b.font_size)),
                              internal::fittedPadding(b.font_size));
}

}  // namespace emblemwright
