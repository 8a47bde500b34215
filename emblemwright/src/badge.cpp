// Building and changing a badge record. Every text is copied in, so later
// changes to the caller's strings never reach the badge.
#include "emblemwright/badge.hpp"

#include "emblemwright/failure/failure.hpp"
#include "null_badge.hpp"

namespace emblemwright {

// Makes badge records, changes them in place, and raises the ValueError for a null badge with the
// given procedure name. newBadge fills the basic fields; makeBadge goes through it and then adds
// what only the options carry. The flags width_set and font_size_set keep whether a number was
// chosen or defaulted, which the number alone cannot tell. The setters write straight into the
// record that internal::recordOf returns, although they take the Badge as const.
void internal::raiseNullBadge(std::string_view procname) {
  throw failure::ValueError("badge is null", FAILURE_SITE(procname));
}

Badge newBadge(std::string_view label, std::string_view value, std::string_view style,
               std::string_view label_color, std::string_view value_color, std::string_view label_text_color,
               std::string_view value_text_color, std::int64_t width, std::int64_t height) {
  auto badge = std::make_shared<BadgeRecord>();
  badge->style = style;
  badge->label = label;
  badge->value = value;
  badge->label_text_color = label_text_color;
  badge->value_text_color = value_text_color;
  badge->label_color = label_color;
  badge->value_color = value_color;
  badge->width = width;
  badge->height = height;
  // A width passed here counts as chosen, even one equal to kDefaultWidth.
  badge->width_set = true;
  return badge;
}

Badge makeBadge(const BadgeOptions& options) {
  Badge badge = newBadge(options.label, options.value, options.style, options.label_color,
                         options.value_color, options.label_text_color, options.value_text_color,
                         options.width.value_or(kDefaultWidth), options.height);
  // Must come after newBadge, which marks its width as chosen: with no width in the options, the
  // record holds kDefaultWidth and the flag goes back to false.
  badge->width_set = options.width.has_value();
  badge->font = options.font;
  badge->font_size = options.font_size.value_or(kDefaultFontSize);
  badge->font_size_set = options.font_size.has_value();
  badge->image_path = options.image_path;
  badge->image_color = options.image_color;
  badge->label_shadow = options.label_shadow;
  badge->value_shadow = options.value_shadow;
  badge->dx = options.dx;
  badge->dy = options.dy;
  badge->title = options.title;
  badge->aria = options.aria;
  badge->id_suffix = options.id_suffix;
  badge->links = options.links;
  badge->image_data = options.image_data;
  badge->image_width = options.image_width;
  return badge;
}

void setFont(const Badge& badge, std::string_view font) { internal::recordOf(badge, "setFont").font = font; }

void setFontSize(const Badge& badge, std::int64_t size) {
  BadgeRecord& record = internal::recordOf(badge, "setFontSize");
  record.font_size = size;
  record.font_size_set = true;
}

void setIcon(const Badge& badge, std::string_view path, std::string_view color) {
  BadgeRecord& record = internal::recordOf(badge, "setIcon");
  record.image_path = path;
  record.image_color = color;
}

// Leaves image_color alone, so a new icon keeps the colour set before.
void setIcon(const Badge& badge, std::string_view path) {
  internal::recordOf(badge, "setIcon").image_path = path;
}

}  // namespace emblemwright
