// The named brand icons (simple-icons, installed with the programs under
// share/emblemwright/icons): finding one by the name people write, and
// loading them all for the service.
//
// A lookup reads the small name index and the one SVG it names, so that
// `emblem --logo github` costs little more than a run without a logo; the
// service loads the whole set once at start-up.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace emblem {

// A brand icon of the set, or one of the service operator's icons found by
// its name (then without a brand colour, and PNG or SVG).
struct NamedIcon {
  std::string slug;   // "github": the set's own name for it
  std::string title;  // "GitHub"
  std::string hex;    // the brand colour without '#': "181717"; empty: none
  std::string image;  // its SVG: one colour (none given: black), viewBox 0 0 24 24
};

// What a named logo needs said when the set is not installed.
inline constexpr std::string_view kIconSetMissing =
    "the named icons are not installed: run ./setup.sh (or icons/fetch.sh) and build again";

// One icon of the index, without its SVG.
struct IconEntry {
  std::string_view slug, hex, title;
  std::vector<std::string_view> names;  // other ways to write it, ASCII lower case
};

class IconSet {
 public:
  // The set installed with this program: ../share/emblemwright/icons from
  // the folder the program is in (the build tree is laid out the same).
  // Nothing when it is not there.
  static std::optional<IconSet> installed();
  // The set in `folder` (index.tsv and slug.svg files); nothing when the
  // folder holds no index.
  static std::optional<IconSet> in(const std::string& folder);

  // The icon `name` stands for: a slug ("github", "cplusplus"), or a title
  // or other name as people write it ("GitHub", "C++", "Node.js"), with
  // ASCII letters in any case and spaces around it ignored; a title
  // spelt as a slug ("c plus plus", "node.js" as "nodedotjs") counts too.
  // Raises ValueError (from emblemwright::readImage) when the icon's file
  // is missing or no safe SVG.
  std::optional<NamedIcon> find(std::string_view name) const;
  // Up to three slugs or names nearest to `name`, nearest first; none when
  // nothing comes close.
  std::vector<std::string> suggestions(std::string_view name) const;
  // How many icons the index lists (a duplicate counts as one more).
  std::size_t size() const { return entries().size(); }
  // The set's version line: "simple-icons 16.38.0".
  std::string_view version() const noexcept { return version_; }

  // Every icon with its SVG, for the service, which holds them all.
  std::vector<NamedIcon> loadAll() const;

 private:
  friend class IconTable;
  IconSet(std::string folder, std::unique_ptr<const std::string> index);
  // The index line `name` stands for, found in the text itself: a lookup
  // must not pay for reading every entry.
  std::optional<std::string_view> lineFor(std::string_view name) const;
  NamedIcon iconOf(const IconEntry& entry) const;
  const std::vector<IconEntry>& entries() const;

  std::string folder_;
  std::unique_ptr<const std::string> index_;  // index.tsv; the entries' views point into it
  std::string_view version_;
  mutable std::optional<std::vector<IconEntry>> entries_;  // made when first asked for
};

// Every icon of a set, in memory, found by the same names as IconSet::find.
class IconTable {
 public:
  explicit IconTable(const IconSet& set);
  const NamedIcon* find(std::string_view name) const;
  std::size_t size() const noexcept { return icons_.size(); }

 private:
  std::vector<NamedIcon> icons_;  // in the index's order
  std::unordered_map<std::string_view, std::size_t> bySlug_, byName_;
};

// The colour to draw a logo in (what recolouredSvg takes), as
// `--logo-color` means it: "brand" is a named icon's own colour ("#181717");
// any other asked colour is used as given (resolve palette names first);
// with none asked, a named icon takes the label's text colour, and a file
// or data: URI logo keeps its own colours (""), as it does for "brand". An
// operator's icon (a NamedIcon without a brand colour) is one's own file.
// A raster logo cannot be recoloured: the caller warns when a colour was
// asked of one (emblemwright::isRaster of describeImage's kind).
std::string logoColour(std::string_view asked, const NamedIcon* named, std::string_view labelTextColour);

namespace internal {

// The folder this program's file is in, or empty when it cannot be told.
std::string programFolder();

// `name` as icons are looked up by: spaces around it dropped, ASCII
// letters in lower case (" GitHub " gives "github").
std::string lookupKey(std::string_view name);

// `name` as a slug is made from a title: ASCII lower case, "+" as "plus",
// "." as "dot", "&" as "and", and everything but letters and digits
// dropped: "Node.js" gives "nodedotjs", "C++" gives "cplusplus".
std::string slugOf(std::string_view name);

}  // namespace internal
}  // namespace emblem
