// The reference path: the slot values of slots.hpp turned into texts by
// svgtext's own conversions, the tree of build_tree.cpp built from them,
// and the serialiser's text of it.
#include "render_reference.hpp"

#include <array>
#include <string>

#include "build_tree.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "fitted_reference.hpp"
#include "icon.hpp"
#include "null_badge.hpp"
#include "prepared_badge.hpp"
#include "revision_traits.hpp"
#include "slots.hpp"

namespace emblemwright::internal {

std::string toSvgThroughTree(const Badge& badge, Revision revision) {
  if (traitsOf(revision).layout == Layout::fitted) return fittedDocumentThroughTree(recordOf(badge, "toSvg"));
  const PreparedBadge prepared(badge, revision, "toSvg");
  const BadgeRecord& b = prepared.record();
  const SlotValues values = slotValues(b, prepared.geometry());
  const bool icon = !b.image_path.empty();

  std::array<std::string, kSlotCount> owned;
  for (std::size_t slot = 0; slot < kNumberSlots; ++slot)
    owned[slot] = svgtext::intToStr(values.numbers[slot]);
  owned[kTextY] = svgtext::floatToStr(values.textY);
  for (std::size_t i = 0; i < kTextSlots; ++i) owned[kFirstText + i] = values.texts[i];
  if (icon) owned[kIconData] = svgtext::encode(readIcon(b.image_path).view(), 75, "");

  SlotTexts texts;
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) texts[slot] = owned[slot];
  return svgtext::toText(buildTree(texts, traitsOf(revision).shadowFilters, icon));
}

}  // namespace emblemwright::internal
