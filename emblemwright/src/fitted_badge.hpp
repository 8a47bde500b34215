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

namespace emblemwright::internal {

// One part's text.
struct FittedText {
  std::string_view drawn;       // as written into the document, before escaping
  std::int64_t advance = 0;     // of the drawn text with its white space collapsed, in font units
  std::int64_t characters = 0;  // drawn characters, for the letter spacing
  bool empty() const noexcept { return advance == 0 && characters == 0; }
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

class FittedBadge {
 public:
  // Raises ValueError for a link that is not accepted (isAcceptedLink), more
  // than two links, an id suffix that is not accepted (isAcceptedIdSuffix)
  // or a logo that is none of the image formats; IOError when the logo file
  // cannot be read.
  // @pre the record's document texts are well-formed (hasWellFormedTexts)
  explicit FittedBadge(const BadgeRecord& record);
  FittedBadge(const FittedBadge&) = delete;
  FittedBadge& operator=(const FittedBadge&) = delete;

  const BadgeRecord& record;
  const FittedStyle& style;
  FittedText label;
  FittedText value;
  // The accessible name: `titleFirst`, then ": " and `titleSecond` when
  // that is not empty.
  std::string_view titleFirst;
  std::string_view titleSecond;
  std::string_view labelFill;  // the parts' backgrounds and texts
  std::string_view valueFill;
  std::string_view labelTextFill;
  std::string_view valueTextFill;
  bool labelShadow = false;
  bool valueShadow = false;
  std::string_view wholeLink;  // empty: none
  std::string_view labelLink;
  std::string_view valueLink;
  std::string_view idSuffix;  // what every id ends in
  std::optional<FittedLogo> logo;

  // Whether the document has ids: a gradient, a clip path or a shadow filter.
  bool hasIds() const noexcept;

 private:
  std::string collapsedLabel_;
  std::string collapsedValue_;
  std::string casedLabel_;
  std::string casedValue_;
  std::string wellFormedTitle_;
  std::array<char, kHashSuffixLength> hashSuffix_{};
};

}  // namespace emblemwright::internal
