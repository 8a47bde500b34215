// toSvg writes a template of each document shape filled with the badge's
// values, as a string or streamed; it must give exactly the bytes of
// building the whole tree from the badge and serialising it. Random badges
// over every revision, with escapes, UTF-8 (and invalid UTF-8), icons,
// extreme numbers and failures.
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
    static constexpr std::string_view kPieces[] = {"",
                                                   "a",
                                                   "Build",
                                                   " ",
                                                   "<",
                                                   ">",
                                                   "&",
                                                   "\"",
                                                   "'",
                                                   "&amp;",
                                                   "\xE2\x9D\xA4",
                                                   "\n",
                                                   "\t",
                                                   "\x01",
                                                   "square",
                                                   "plastic",
                                                   "#77dd77",
                                                   "url(#x)",
                                                   "\xFF",
                                                   "\xE2\x82",
                                                   "\xEF\xBF\xBF",
                                                   "\xE4\xB8\xAD"};
    std::string out;
    for (int n = pick(5); n > 0; --n) out += kPieces[pick(std::size(kPieces))];
    return out;
  }

  std::int64_t number() {
    static constexpr std::int64_t kEdges[] = {0,
                                              1,
                                              -1,
                                              2,
                                              3,
                                              11,
                                              12,
                                              14,
                                              20,
                                              32,
                                              100,
                                              -100,
                                              1 << 20,
                                              std::numeric_limits<std::int64_t>::max() / 1024,
                                              std::numeric_limits<std::int64_t>::min() / 1024};
    return pick(3) == 0 ? static_cast<std::int64_t>(random_()) : kEdges[pick(std::size(kEdges))];
  }

  int pick(std::size_t n) { return static_cast<int>(random_() % n); }

 private:
  std::mt19937_64 random_;
};

class StringSink final : public emblemwright::DocumentSink {
 public:
  void write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

enum class Path { filled, into, streamed, tree };

// The result of rendering, or the failure's type and message. The buffer
// form writes into one string for the whole test, so that every document
// replaces one of another size.
std::string outcome(const Badge& badge, Revision revision, Path path) {
  static std::string reused;
  try {
    if (path == Path::streamed) {
      StringSink sink;
      emblemwright::toSvg(badge, revision, sink);
      return sink.text;
    }
    if (path == Path::into) {
      emblemwright::toSvg(badge, revision, reused);
      return reused;
    }
    return path == Path::tree ? emblemwright::internal::toSvgThroughTree(badge, revision)
                              : emblemwright::toSvg(badge, revision);
  } catch (const failure::Failure& failure) {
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
    if (random.pick(2))
      emblemwright::setFontSize(badge, random.pick(2) ? random.pick(40) - 5 : random.number());
    badge->label_shadow = random.pick(2);
    badge->value_shadow = random.pick(2);
    badge->dx = random.number();
    badge->dy = random.number();
    switch (random.pick(4)) {
      case 0: emblemwright::setIcon(badge, icon, random.text()); break;
      case 1: emblemwright::setIcon(badge, dir.file("missing.png")); break;
      default: break;
    }
    testsupport::writeFile(icon,
                           std::string(static_cast<std::size_t>(random.pick(200)), static_cast<char>(round)));
    for (Revision revision : {Revision::v1, Revision::v2, Revision::v3, Revision::fitted}) {
      const std::string expected = outcome(badge, revision, Path::tree);
      ASSERT_EQ(outcome(badge, revision, Path::filled), expected);
      ASSERT_EQ(outcome(badge, revision, Path::into), expected);
      ASSERT_EQ(outcome(badge, revision, Path::streamed), expected);
    }
  }
}

// The filler copies a short text into a cell in one or two words (bytes
// under four, four to seven, eight to sixteen) and leaves a longer one in
// the record, and it recognises the default font by its bytes. Each text of
// the record walks, one byte at a time, across those lengths and across
// long ones, with plain and escaped bytes at either end, against the
// reference path; the font also as the default font cut short and grown.
TEST(Template, EveryTextSlotAcrossTheFillersLengths) {
  using emblemwright::BadgeRecord;
  constexpr std::string BadgeRecord::*kTexts[] = {
      &BadgeRecord::label,
      &BadgeRecord::value,
      &BadgeRecord::label_color,
      &BadgeRecord::value_color,
      &BadgeRecord::label_text_color,
      &BadgeRecord::value_text_color,
      &BadgeRecord::font,
      &BadgeRecord::image_color,
      &BadgeRecord::style,
  };
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("icon.png"), "PNG");
  for (std::size_t field = 0; field < std::size(kTexts); ++field) {
    for (const char filler : {'a', '&', '\''}) {
      for (std::size_t length = 0; length <= 380; length += length < 40 || length >= 200 ? 1 : 40) {
        SCOPED_TRACE(testing::Message() << "field " << field << " filler " << filler << " length " << length);
        Badge badge = emblemwright::newBadge("", "", "", "", "", "", "", 1, 1);
        emblemwright::setFont(badge, "");
        std::string text(length, filler);
        if (length >= 2) {
          text.front() = '"';
          text.back() = '<';
        }
        (*badge).*kTexts[field] = text;
        if (length % 2 == 0) emblemwright::setIcon(badge, dir.file("icon.png"), "");
        for (Revision revision : {Revision::v1, Revision::v3, Revision::fitted}) {
          ASSERT_EQ(outcome(badge, revision, Path::filled), outcome(badge, revision, Path::tree));
        }
      }
    }
  }
  const std::string font(emblemwright::kDefaultFont);
  for (const std::string& text : {font, font.substr(0, font.size() - 1), font + "x", "x" + font.substr(1)}) {
    SCOPED_TRACE(text);
    Badge badge = emblemwright::newBadge("l", "v", "", "", "", "", "", 1, 1);
    emblemwright::setFont(badge, text);
    for (Revision revision : {Revision::v2, Revision::v3}) {
      ASSERT_EQ(outcome(badge, revision, Path::filled), outcome(badge, revision, Path::tree));
    }
  }
}

}  // namespace
