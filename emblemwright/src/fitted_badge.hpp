// A badge record read the way the fitted layout draws it: its style's row,
// each part's text as drawn (white space collapsed, capitals where the style
// asks) with its measured advance, the fills, the accessible name, the links,
// the id suffix and the logo. Everything that can fail has failed once this
// exists, so the writers that follow only copy.
//
// It refers into the record, which must outlive it; what had to be made
// (a collapsed or upper-cased text, the logo's bytes) it owns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "file_io.hpp"
#include "fitted_ids.hpp"
#include "fitted_style.hpp"
#include "well_formed.hpp"

namespace emblemwright::internal {

// The longest bare text cased (in capitals, or its first letter) in the
// badge itself.
inline constexpr std::size_t kShortCased = 32;

// One part's text.
struct FittedText {
  std::string_view drawn;    // as written into the document, before escaping
  std::int64_t advance = 0;  // of the drawn text with its white space collapsed, in font units
  // Drawn characters, for the letter spacing; without spacing, 1 for any
  // text that is not empty.
  std::int64_t characters = 0;
  bool empty() const noexcept { return advance == 0 && characters == 0; }
};

// A colour as the document draws it; `plain` when it needs no escaping:
// one of the layout's own (a constant), or the record's with no byte to
// escape.
struct Fill {
  std::string_view text;
  bool plain = false;
};

// The logo, ready to embed.
struct FittedLogo {
  std::string_view mediaType;
  std::string_view bytes;         // what the data URI holds
  std::int64_t naturalWidth = 0;  // 0: unknown
  std::int64_t naturalHeight = 0;
  FileBytes file;          // the bytes read from image_path
  std::string recoloured;  // a recoloured SVG
};

// The record read once over: the hash of every field that reaches the
// document (when its document has ids to make from it, else 0), whether
// the texts every layout writes are all printable ASCII (so that they need
// no replacing), whether the label and the value are bare (TextBytes: they
// need no white space collapsed), whether the texts the document writes
// (label, value, the four colours, the font) are all plain (TextBytes: no
// byte to escape), and whether the font is the default.
// It also carries the record's style and whether the document's ids (a
// gradient, a clip path, a shadow filter) are made from the hash.
struct RecordScan {
  const FittedStyle* style;
  bool hashedIds;
  std::uint32_t hash;
  bool printable;
  bool labelBare;
  bool valueBare;
  bool plainTexts;
  bool defaultFont;
};
RecordScan scanRecord(const BadgeRecord& record) noexcept;

class FittedBadge {
  // The texts made only when needed, first, so that the texts below can
  // point into them as they are built: most are drawn as the record holds
  // them.
  std::optional<std::string> collapsedLabel_;
  std::optional<std::string> collapsedValue_;
  std::optional<std::string> casedLabel_;
  std::optional<std::string> casedValue_;
  // A short bare text cased, left uninitialised until it is one.
  std::array<char, kShortCased> shortCasedLabel_;
  std::array<char, kShortCased> shortCasedValue_;
  std::optional<std::string> wellFormedTitle_;
  std::array<char, kHashSuffixLength> hashSuffix_;

 public:
  // Raises ValueError for a link that is not accepted (isAcceptedLink), more
  // than two links, an id suffix that is not accepted (isAcceptedIdSuffix)
  // or a logo that is none of the image formats; IOError when the logo file
  // cannot be read.
  // @pre the record's document texts are well-formed (hasWellFormedTexts),
  //      and `scan` is scanRecord(record)
  FittedBadge(const BadgeRecord& record, const RecordScan& scan);
  FittedBadge(const FittedBadge&) = delete;
  FittedBadge& operator=(const FittedBadge&) = delete;

  const BadgeRecord& record;
  const FittedStyle& style;

 private:
  // The label and the value with their white space collapsed.
  std::string_view plainLabel_;
  std::string_view plainValue_;

 public:
  // Every member from here on is made once, in the constructor's list.
  FittedText label;
  FittedText value;
  // The accessible name: `titleFirst`, then ": " and `titleSecond` when
  // that is not empty.
  std::string_view titleFirst;
  std::string_view titleSecond;
  Fill labelFill;  // the parts' backgrounds and texts
  Fill valueFill;
  Fill labelTextFill;
  Fill valueTextFill;
  bool labelShadow;
  bool valueShadow;
  std::string_view wholeLink;  // empty: none
  std::string_view labelLink;
  std::string_view valueLink;
  std::string_view idSuffix;  // what every id ends in
  std::optional<FittedLogo> logo;

  bool defaultFont;  // the font is kDefaultFont
  // The record's texts that the document writes (RecordScan::plainTexts)
  // have no byte to escape, and so neither do the texts drawn from them;
  // `plainTitle` when the accessible name is drawn from them too.
  bool plainTexts;
  bool plainTitle;

 private:
  // What titleFirst is made from, and the record's title as drawn; the
  // record's id suffix once checked (raising as the constructor says); the
  // suffix made from the hash.
  std::string_view firstTitlePiece();
  [[gnu::noinline]] std::string_view givenTitle();
  std::string_view checkedIdSuffix() const;
  std::string_view hashedSuffix(std::uint32_t hash) noexcept;
};

// Calls `use` with `record` read the fitted way, and returns what it
// returns: the one preparation step of the fitted layout's entries. A
// record whose texts XML cannot carry is read from a copy with U+FFFD in
// their place. Raises what FittedBadge raises.
template <typename Use>
decltype(auto) readFitted(const BadgeRecord& record, Use&& use) {
  const RecordScan scan = scanRecord(record);
  if (!scan.printable && !hasWellFormedTexts(record)) {
    const Badge copy = withWellFormedTexts(record);
    return use(FittedBadge(*copy, scanRecord(*copy)));
  }
  return use(FittedBadge(record, scan));
}

}  // namespace emblemwright::internal
