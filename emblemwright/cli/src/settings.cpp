// badge_cli's settings and their hand-off to the badge library. Arguments,
// short options, unknown keys and empty values are ignored without a word:
// the command line can only replace a default, never clear it.
#include "settings.hpp"

#include <algorithm>

#include "emblemwright/badge.hpp"
#include "emblemwright/cli/command_line.hpp"
#include "emblemwright/cli/opt_parser.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/svgtext/convert.hpp"

namespace emblemwright::cli {
namespace internal {

// The defaults are the badge record's own (makeBadge's), so that they are
// written once; only the file name is badge_cli's alone.
Settings defaultSettings() {
  const BadgeOptions badge{};
  return {{
      {"filename", "CLI.svg"},
      {"width", std::to_string(kDefaultWidth)},
      {"height", std::to_string(badge.height)},
      {"label", badge.label},
      {"value", badge.value},
      {"label_color", badge.label_color},
      {"label_text_color", badge.label_text_color},
      {"value_color", badge.value_color},
      {"value_text_color", badge.value_text_color},
      {"image_path", badge.image_path},
      {"image_color", badge.image_color},
      {"font", badge.font},
      {"font_size", std::to_string(kDefaultFontSize)},
      {"style", badge.style},
  }};
}

namespace {

// Settings& or const Settings&; null when `key` is none of the fourteen.
template <class Table>
auto* find(Table& settings, std::string_view key) {
  auto it = std::find_if(settings.begin(), settings.end(), [key](const Setting& s) { return s.key == key; });
  return it == settings.end() ? nullptr : &*it;
}

}  // namespace

const std::string& settingOf(const Settings& settings, std::string_view key) {
  return find(settings, key)->value;
}

void applyOptions(Settings& settings, const std::vector<std::string>& params) {
  OptParser parser = initOptParser(params, {}, {}, true);
  parser.pos = 0;
  parser.idx = 0;
  for (next(parser); parser.kind != CmdLineKind::cmdEnd; next(parser)) {
    if (parser.kind == CmdLineKind::cmdArgument || parser.val.empty()) continue;
    if (Setting* setting = find(settings, parser.key)) setting->value = parser.val;
  }
}

}  // namespace internal

void parseCommandLine(const std::vector<std::string>& params) {
  internal::Settings settings = internal::defaultSettings();
  internal::applyOptions(settings, params);
  auto get = [&settings](std::string_view key) -> const std::string& {
    return internal::settingOf(settings, key);
  };

  // The order of the conversions decides which bad number is reported.
  const std::int64_t width = svgtext::parseInt(get("width"));
  const std::int64_t height = svgtext::parseInt(get("height"));
  const Badge badge = newBadge(get("label"), get("value"), get("style"), get("label_color"),
                               get("value_color"), get("label_text_color"), get("value_text_color"), width,
                               height);
  setFont(badge, get("font"));
  setFontSize(badge, svgtext::parseInt(get("font_size")));
  setIcon(badge, get("image_path"), get("image_color"));
  write(badge, get("filename"), Revision::v2);
}

}  // namespace emblemwright::cli
