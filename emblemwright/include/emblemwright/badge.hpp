// The badge record and the operations that build and change it.
//
// A Badge is a shared reference: every holder sees the same record, and a
// setter called through any of them changes it for all. Nothing is checked
// or normalised here; values are taken as given and the renderer draws
// whatever it finds.
#pragma once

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
  std::string style;             // only "square" and "plastic" in it matter
  std::string label;             // left text
  std::string value;             // right text
  std::string label_text_color;  // fill of the label text
  std::string value_text_color;  // fill of the value text
  std::string label_color;       // fill of the label box and the text group
  std::string value_color;       // fill of the value box and end cap
  std::string font{kDefaultFont};
  std::int64_t font_size = kDefaultFontSize;  // also the width unit per text byte
  std::int64_t width = 0;
  std::int64_t height = 0;  // also the side of the icon
  std::string image_path;   // empty: no icon
  std::string image_color;  // fill of the icon element, nothing else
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
  // The accessible name (a <title>); unset: "LABEL: VALUE", or the one
  // text of a badge with an empty label or value.
  std::optional<std::string> title{};
  bool aria = false;       // role="img" and aria-label too (not in SVG 1.1)
  std::string id_suffix;   // what makes the document's ids unique; empty: a hash of the badge
  std::vector<std::string> links;  // none; one: the whole badge; two: the label and the value
  // The logo's bytes held in memory (a PNG, JPEG, GIF, WebP or an SVG
  // document), drawn when image_path is empty.
  std::string image_data;
  std::optional<std::int64_t> image_width{};  // unset: the logo's own aspect at its height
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

}  // namespace emblemwright
