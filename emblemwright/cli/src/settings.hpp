// The settings table of badge_cli: fourteen keys with their defaults, in a
// fixed order. Options can only replace a value; the table never gains or
// loses a key.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace emblemwright::cli::internal {

struct Setting {
  std::string_view key;
  std::string value;
};

using Settings = std::array<Setting, 14>;

// The table with every default.
Settings defaultSettings();

// The value of `key`; every key is present from the start.
const std::string& settingOf(const Settings& settings, std::string_view key);

// Runs the tokenizer over `params` and applies each option that names a
// key and has a non-empty value, later options replacing earlier ones.
void applyOptions(Settings& settings, const std::vector<std::string>& params);

}  // namespace emblemwright::cli::internal
