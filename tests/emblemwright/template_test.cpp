// toSvg writes a template of each document shape filled with the badge's
// values; it must give exactly the bytes of building the whole tree from
// the badge and serialising it. Random badges over every revision, with
// escapes, UTF-8, icons, extreme numbers and failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "render_reference.hpp"
#include "emblemwright/render.hpp"
#include "files.hpp"
#include "emblemwright/failure/failure.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::Revision;

class RandomBadges {
 public:
  explicit RandomBadges(std::uint64_t seed) : random_(seed) {}

  std::string text() {
    static constexpr std::string_view kPieces[] = {"", "a", "Build", " ", "<", ">", "&", "\"", "'", "&amp;",
                                                   "\xE2\x9D\xA4", "\n", "\t", "\x01", "square", "plastic",
                                                   "#77dd77", "url(#x)"};
    std::string out;
    for (int n = pick(5); n > 0; --n) out += kPieces[pick(std::size(kPieces))];
    return out;
  }

  std::int64_t number() {
    static constexpr std::int64_t kEdges[] = {0, 1, -1, 2, 3, 11, 12, 14, 20, 32, 100, -100, 1 << 20,
                                              std::numeric_limits<std::int64_t>::max() / 1024,
                                              std::numeric_limits<std::int64_t>::min() / 1024};
    return pick(3) == 0 ? static_cast<std::int64_t>(random_()) : kEdges[pick(std::size(kEdges))];
  }

  int pick(std::size_t n) { return static_cast<int>(random_() % n); }

 private:
  std::mt19937_64 random_;
};

// The result of rendering, or the failure's type and message.
std::string outcome(const Badge& badge, Revision revision, bool throughTree) {
  try {
    return throughTree ? emblemwright::internal::toSvgThroughTree(badge, revision)
                       : emblemwright::toSvg(badge, revision);
  } catch (const frame::Failure& failure) {
    return std::string(failure.name()) + ": " + failure.message();
  }
}

TEST(Template, EqualsTheTreeForRandomBadges) {
  testsupport::TempDir dir;
  const std::string icon = dir.file("icon.png");
  RandomBadges random(20261230);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    Badge badge = emblemwright::newBadge(random.text(), random.text(), random.text(), random.text(),
                                         random.text(), random.text(), random.text(), random.number(),
                                         random.number());
    if (random.pick(2)) emblemwright::setFont(badge, random.text());
    if (random.pick(2)) emblemwright::setFontSize(badge, random.pick(2) ? random.pick(40) - 5 : random.number());
    badge->label_shadow = random.pick(2);
    badge->value_shadow = random.pick(2);
    badge->dx = random.number();
    badge->dy = random.number();
    switch (random.pick(4)) {
      case 0: emblemwright::setIcon(badge, icon, random.text()); break;
      case 1: emblemwright::setIcon(badge, dir.file("missing.png")); break;
      default: break;
    }
    testsupport::writeFile(icon, std::string(static_cast<std::size_t>(random.pick(200)), static_cast<char>(round)));
    for (Revision revision : {Revision::v1, Revision::v2, Revision::v3}) {
      ASSERT_EQ(outcome(badge, revision, false), outcome(badge, revision, true));
    }
  }
}

}  // namespace
