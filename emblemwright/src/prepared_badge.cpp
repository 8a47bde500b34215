// The renderer's entry step (see prepared_badge.hpp).
#include "prepared_badge.hpp"

#include "null_badge.hpp"
#include "revision_traits.hpp"
#include "well_formed.hpp"

namespace emblemwright::internal {

namespace {

// The record `revision` draws for `badge`, mended into `mended` where its
// texts must be made well-formed.
const BadgeRecord& recordToDraw(const Badge& badge, Revision revision, std::string_view procname,
                                Badge& mended) {
  const BadgeRecord& record = recordOf(badge, procname);
  if (!traitsOf(revision).wellFormedTexts || hasWellFormedTexts(record)) return record;
  mended = withWellFormedTexts(record);
  return *mended;
}

}  // namespace

// The geometry is made in place, not assigned: it is a dozen numbers.
PreparedBadge::PreparedBadge(const Badge& badge, Revision revision, std::string_view procname)
    : record_(&recordToDraw(badge, revision, procname, mended_)),
      revision_(revision),
      geometry_(computeGeometry(*record_, revision)) {}

}  // namespace emblemwright::internal
