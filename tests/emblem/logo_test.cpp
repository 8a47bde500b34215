// The logo step: a name looked up, a data: URI decoded, the colour each
// is drawn in, and what is refused, over a small set of names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "emblemwright/svgtext/base64.hpp"
#include "logo.hpp"
#include "request_fields.hpp"

namespace {

using emblem::attachLogo;
using emblem::NamedIcon;
using emblem::ResolvedBadge;
using emblem::UsageError;

// Expected byte for byte in image_data, so an icon found by name has to be stored as the document
// itself, neither encoded nor wrapped in a URI.
constexpr std::string_view kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h24v24H0z"/></svg>)";

// A set of one icon that answers to two spellings, "github" and "GitHub". Its colour is stored
// without the leading '#', which the "brand" case expects to see added.
class TwoNames final : public emblem::LogoNames {
 public:
  std::optional<NamedIcon> find(std::string_view name) const override {
    if (name == "github" || name == "GitHub")
      return NamedIcon{"github", "GitHub", "181717", std::string(kSvg)};
    return std::nullopt;
  }
  // The argument is ignored, so a refusal of any unknown name ends in "closest: github, gitlab".
  std::vector<std::string> suggestions(std::string_view) const override { return {"github", "gitlab"}; }
};

// Binary mode keeps the bytes of a PNG unchanged where text mode would translate line ends. A file
// that cannot be opened gives an empty string.
std::string fixture(const char* name) {
  std::ifstream in(std::string(EMBLEMWRIGHT_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Fills in both texts, because resolve() refuses a request with neither, so each case needs to
// name only its logo fields.
ResolvedBadge resolved(emblem::BadgeRequest q) {
  q.label = "a";
  q.value = "b";
  return emblem::resolve(q);
}

TEST(Logo, NamesDataUrisAndTheirColours) {
  const std::string png = fixture("icon.png");
  const std::string pngUri = "data:image/png;base64," + svgtext::encode(png, 0, "");
  // An empty drawnIn means that no colour is set for the image, as with every PNG here, even when
  // one was asked for.
  struct Case {
    int line;
    std::optional<std::string> logo, colour;
    std::string bytes, drawnIn;
    bool warned;
  };
  const Case kCases[] = {
      {__LINE__, "github", std::nullopt, std::string(kSvg), "#fff", false},  // the label's text colour
      {__LINE__, "GitHub", "brand", std::string(kSvg), "#181717", false},
      {__LINE__, "github", "red", std::string(kSvg), "#e05d44", false},
      {__LINE__, pngUri, std::nullopt, png, "", false},  // a file's own colours
      {__LINE__, pngUri, "brand", png, "", false},
      {__LINE__, pngUri, "red", png, "", true},  // pixels take no colour
      {__LINE__, std::nullopt, "red", "", "", false},
  };
  const TwoNames names;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    ResolvedBadge badge = resolved({.logo = c.logo, .logo_color = c.colour});
    const std::vector<std::string> warnings = attachLogo(badge, names);
    EXPECT_EQ(badge.options.image_data, c.bytes);
    EXPECT_EQ(badge.options.image_color, c.drawnIn);
    // Only a PNG given a colour of its own warns; "brand" on a PNG is dropped silently.
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
  }
  EXPECT_EQ(resolved({.logo_width = "30"}).options.image_width, 30);
}

TEST(Logo, WhatIsRefused) {
  const TwoNames names;
  // Caught by hand because the parts of the error are checked too; without the ADD_FAILURE a name
  // that was accepted would pass unnoticed.
  try {
    ResolvedBadge badge = resolved({.logo = "githb"});
    attachLogo(badge, names);
    ADD_FAILURE() << "an unknown name was taken";
  } catch (const UsageError& e) {
    ASSERT_NE(e.field(), nullptr);
    EXPECT_EQ(e.field()->name, "logo");
    EXPECT_EQ(e.given(), "githb");
    EXPECT_EQ(e.accepted(), "a named icon or a data:image/ URI; closest: github, gitlab");
  }
  // In turn: valid base64 whose three zero bytes are no PNG, a media type that is not an image,
  // and characters outside the base64 alphabet.
  for (const char* uri :
       {"data:image/png;base64,AAAA", "data:text/html,<script>", "data:image/png;base64,%%"}) {
    SCOPED_TRACE(uri);
    ResolvedBadge badge = resolved({.logo = std::string(uri)});
    EXPECT_THROW(attachLogo(badge, names), UsageError);
  }
  // A logo bigger than the bound.
  ResolvedBadge big = resolved(
      {.logo = "data:image/png;base64," + svgtext::encode(fixture("icon.png"), 0, ""),
       .max_icon_bytes = "10"});
  // resolve() has already accepted the limit of 10 bytes above, so the refusal comes from
  // attachLogo, once the size of the logo is known.
  EXPECT_THROW(attachLogo(big, names), UsageError);
  // Without a set, a name is a usage error in the service's words.
  ResolvedBadge named = resolved({.logo = "github"});
  EXPECT_THROW(attachLogo(named, emblem::LoadedLogos(std::nullopt)), UsageError);
  // These two fail in resolve() itself, before any logo is looked up.
  EXPECT_THROW(resolved({.logo_color = "bluish"}), UsageError);
  EXPECT_THROW(resolved({.logo_width = "0"}), UsageError);
}

}  // namespace
