// badge_cli's settings: which options change what, and what is ignored.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "settings.hpp"

namespace {

using emblemwright::cli::internal::applyOptions;
using emblemwright::cli::internal::defaultSettings;
using emblemwright::cli::internal::settingOf;
using emblemwright::cli::internal::Settings;

// Checks the settings list first as it starts out, with its keys, values and order, and then after
// applyOptions has run over a parameter list. The second test names only the settings a row should
// alter and compares the others with a fresh defaultSettings(), so it leans on the first test for
// the defaults themselves.
TEST(Settings, DefaultsInOrder) {
  const Settings settings = defaultSettings();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"filename", "CLI.svg"},
      {"width", "120"},
      {"height", "20"},
      {"label", ""},
      {"value", ""},
      {"label_color", "#212121"},
      {"label_text_color", "#e0e0e0"},
      {"value_color", "#e0e0e0"},
      {"value_text_color", "#212121"},
      {"image_path", ""},
      {"image_color", ""},
      {"font", "DejaVu Sans,Verdana,Geneva,sans-serif"},
      {"font_size", "12"},
      {"style", "plastic"},
  };
  // Ends the test on a length mismatch, because the loop indexes settings by the positions of
  // expected.
  ASSERT_EQ(settings.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(settings[i].key, expected[i].first);
    EXPECT_EQ(settings[i].value, expected[i].second);
  }
}

// An empty value leaves a setting as it stands and does not bring back its default: "--label=A"
// followed by "--label=" keeps "A".
TEST(Settings, OptionsReplaceOnlyWithAValue) {
  struct Case {
    int line;
    std::vector<std::string> params;
    std::map<std::string, std::string> changed;  // every other setting keeps its default
  };
  // A bare "--label" does not take the next parameter, but a trailing separator does: "--value:"
  // then "--width=5" stores "--width=5" in value and leaves width at 120. Numbers are stored as
  // typed, even "-5" or "abc".
  const Case kCases[] = {
      {__LINE__, {}, {}},
      {__LINE__, {"--label=A", "--label=B"}, {{"label", "B"}}},
      {__LINE__, {"--label=A", "--label="}, {{"label", "A"}}},
      {__LINE__, {"--label:Hello"}, {{"label", "Hello"}}},
      {__LINE__, {"--label=", "Hello"}, {{"label", "Hello"}}},
      {__LINE__, {"--label", "Hello"}, {}},
      {__LINE__, {"--Label=x", "--colour=red", "-l=x", "plain-argument"}, {}},
      {__LINE__, {"--\"label\"=x"}, {{"label", "x"}}},
      {__LINE__, {"--label=a=b:c d"}, {{"label", "a=b:c d"}}},
      {__LINE__, {"--filename="}, {}},
      {__LINE__,
       {"--width=-5", "--height=0", "--font_size=abc"},
       {{"width", "-5"}, {"height", "0"}, {"font_size", "abc"}}},
      {__LINE__,
       {"--image_path=i.png", "--image_color", "--style:flat square"},
       {{"image_path", "i.png"}, {"style", "flat square"}}},
      {__LINE__, {"--value:", "--width=5"}, {{"value", "--width=5"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Settings settings = defaultSettings();
    applyOptions(settings, c.params);
    const Settings defaults = defaultSettings();
    // Pairing by index needs applyOptions to keep the order and length of the list.
    for (std::size_t i = 0; i < settings.size(); ++i) {
      const auto changed = c.changed.find(std::string(settings[i].key));
      EXPECT_EQ(settings[i].value, changed == c.changed.end() ? defaults[i].value : changed->second)
          << settings[i].key;
    }
    // Looks the setting up by name as well; "--filename=" alone must still give "CLI.svg".
    EXPECT_EQ(settingOf(settings, "filename"),
              c.changed.count("filename") ? c.changed.at("filename") : "CLI.svg");
  }
}

}  // namespace
