// The badge record and the operations that build and change it.
//
// A Badge is a shared reference: every holder sees the same record, and a
// setter called through any of them changes it for all. Nothing is checked
// or normalised here; values are taken as given and the renderer draws
// whatever it finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/export.hpp"

namespace emblemwright {

inline constexpr std::string_view kDefaultFont = "DejaVu Sans,Verdana,Geneva,sans-serif";
inline constexpr std::int64_t kDefaultFontSize = 12;

// Every field of every revision. Revisions 1 and 2 never read the four
// shadow fields at the end; revision 3 reads them all.
struct BadgeRecord {
  // Revisions 1-3: only "square" and "plastic" in it matter. The fitted
  // layout: a name of styles.hpp (flat, flat-square, plastic, for-the-badge,
  // social), else the revisions' words ("flat square": flat-square), else flat.
  std::string style;
  std::string label;             // left text
  std::string value;             // right text
  std::string label_text_color;  // fill of the label text; fitted, empty: readable on its part
  std::string value_text_color;  // fill of the value text; fitted, empty: readable on its part
  std::string label_color;       // fill of the label box and the text group
  std::string value_color;       // fill of the value box and end cap
  std::string font{kDefaultFont};
  std::int64_t font_size = kDefaultFontSize;  // also the width unit per text byte
  std::int64_t width = 0;
  std::int64_t height = 0;  // also the side of the icon
  std::string image_path;   // empty: no icon
  // Revisions 1-3: the fill of the icon element, nothing else. The fitted
  // layout: the colour a single-colour SVG logo is drawn in (empty: as it
  // is); a raster logo is drawn as it is.
  std::string image_color;
  bool label_shadow = false;
  bool value_shadow = false;
  std::int64_t dx = 0;  // drop-shadow offsets
  std::int64_t dy = 0;
  // Whether the caller chose the font size and the width. The revisions
  // read font_size and width as they are; the fitted layout uses its own
  // font size (11) when none was chosen, and fits the width to the texts,
  // taking a chosen width as the least it may be.
  bool font_size_set = false;
  bool width_set = false;
  // Read by the fitted layout only; the revisions draw none of them.
  // The accessible name, written first in the document as its <title>;
  // unset: "LABEL: VALUE", or the one text of a badge with an empty label
  // or value (as given, white space collapsed, not upper-cased).
  std::optional<std::string> title{};
  // role="img" and aria-label (the title) on the document as well, as the
  // peers write them; SVG 1.1's document type has neither, so a document
  // with them is no longer strictly valid SVG 1.1. Off: it is.
  bool aria = false;
  // What every id in the document ends in; empty: eight hex digits of a
  // hash of the record, so that different badges inlined in one page never
  // share an id and the same badge always gives the same bytes. See
  // isAcceptedIdSuffix; toSvg raises ValueError for any other.
  std::string id_suffix;
  // None; one: the whole badge links to it; two: the label and the value
  // link to one each (an empty one: that part has none). See
  // isAcceptedLink; toSvg raises ValueError for any other, or for three.
  std::vector<std::string> links;
  // The logo's bytes held in memory, drawn when image_path is empty. In the
  // fitted layout a logo (from either) must be a PNG, SVG, JPEG, GIF or
  // WebP image, told by its content and embedded with that media type;
  // toSvg raises ValueError for anything else.
  std::string image_data;
  // The logo's width in the fitted layout, its height staying (14 at a
  // badge height of 20, scaling with it); the label part grows to fit.
  // Unset: the logo's own proportions at that height, as the image states
  // them (at most 8 times as wide as high), else square.
  std::optional<std::int64_t> image_width{};
};

using Badge = std::shared_ptr<BadgeRecord>;

// A new badge; its width counts as chosen. Note the argument order: the two box colours come before the
// two text colours, and the style third.
EMBLEMWRIGHT_API Badge newBadge(std::string_view label, std::string_view value, std::string_view style,
                                std::string_view label_color, std::string_view value_color,
                                std::string_view label_text_color, std::string_view value_text_color,
                                std::int64_t width, std::int64_t height);

// A badge built by field name, for designated initialisers:
//   makeBadge({.label = "build", .value = "passing", .value_color = "#4c1"})
// The defaults are badge_cli's. A font size or width left unset reads as
// badge_cli's (12 and 120) in the revisions, and as the fitted layout's own
// in that layout. Colours are taken as given (see palette.hpp to resolve
// names).
struct BadgeOptions {
  std::string label{};
  std::string value{};
  std::string style = "plastic";
  std::string label_color = "#212121";
  std::string value_color = "#e0e0e0";
  std::string label_text_color = "#e0e0e0";
  std::string value_text_color = "#212121";
  std::string font{kDefaultFont};
  std::optional<std::int64_t> font_size{};
  std::optional<std::int64_t> width{};
  std::int64_t height = 20;
  std::string image_path{};
  std::string image_color{};
  bool label_shadow = false;
  bool value_shadow = false;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  // The fitted layout's own fields, as in BadgeRecord.
  std::optional<std::string> title{};
  bool aria = false;
  std::string id_suffix{};
  std::vector<std::string> links{};
  std::string image_data{};
  std::optional<std::int64_t> image_width{};
};

inline constexpr std::int64_t kDefaultWidth = 120;

EMBLEMWRIGHT_API Badge makeBadge(const BadgeOptions& options);

EMBLEMWRIGHT_API void setFont(const Badge& badge, std::string_view font);
EMBLEMWRIGHT_API void setFontSize(const Badge& badge, std::int64_t size);
// Sets the icon path and then its colour.
EMBLEMWRIGHT_API void setIcon(const Badge& badge, std::string_view path, std::string_view color);
// Sets the icon path only; the colour keeps its value.
EMBLEMWRIGHT_API void setIcon(const Badge& badge, std::string_view path);

// Whether `url` may be one of a badge's links: empty (no link), an http or
// https URL (the scheme in any case), or a relative URL (no ':' ahead of
// the first '/', '?' or '#'), with no space, control character or invalid
// UTF-8 in it anywhere (browsers drop tabs and line ends from a URL before
// they read its scheme, so "java\tscript:" is refused too).
EMBLEMWRIGHT_API bool isAcceptedLink(std::string_view url) noexcept;

inline constexpr std::size_t kMaxIdSuffix = 64;

// Whether `suffix` may end a fitted document's ids: at most kMaxIdSuffix
// ASCII letters, digits, '-', '_' and '.' (empty: a hash is used).
EMBLEMWRIGHT_API bool isAcceptedIdSuffix(std::string_view suffix) noexcept;

}  // namespace emblemwright
