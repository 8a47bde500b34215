// Fuzz target: toSvg's filled-in document shapes against the reference
// path, the tree built from the badge itself and serialised. Every text and
// number of the record comes from the input, in every revision; the two
// must give the same bytes, or the same failure. Icons are left out: they
// need files, and the randomized test covers them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emblemwright/badge.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/render.hpp"
#include "fuzz_input.hpp"
#include "render_reference.hpp"

namespace {

std::string outcome(const emblemwright::Badge& badge, emblemwright::Revision revision, bool throughTree) {
  try {
    return throughTree ? emblemwright::internal::toSvgThroughTree(badge, revision)
                       : emblemwright::toSvg(badge, revision);
  } catch (const failure::Failure& failure) {
    return std::string(failure.name()) + ": " + failure.message();
  }
}

std::int64_t number(fuzzing::FuzzInput& in) {
  // Small values most of the time, where the layouts' branches are.
  if (in.flag()) return static_cast<std::int64_t>(in.below(64)) - 16;
  return static_cast<std::int64_t>(in.below(UINT64_MAX));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  emblemwright::BadgeRecord record;
  for (std::string* text :
       {&record.style, &record.label, &record.value, &record.label_text_color, &record.value_text_color,
        &record.label_color, &record.value_color, &record.font, &record.image_color}) {
    *text = in.text(in.flag() ? 600 : 24);
  }
  record.font_size = number(in);
  record.width = number(in);
  record.height = number(in);
  record.dx = number(in);
  record.dy = number(in);
  record.label_shadow = in.flag();
  record.value_shadow = in.flag();
  const auto badge = std::make_shared<emblemwright::BadgeRecord>(record);
  for (const auto revision :
       {emblemwright::Revision::v1, emblemwright::Revision::v2, emblemwright::Revision::v3}) {
    if (outcome(badge, revision, false) != outcome(badge, revision, true)) {
      std::fprintf(stderr, "filled document differs from the tree's in revision %d\n",
                   static_cast<int>(revision));
      std::abort();
    }
  }
  return 0;
}
