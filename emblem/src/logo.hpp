// A badge's logo, from what a request says to the bytes the library draws:
// a name of the brand icon set or a data: URI, in the colour asked. The
// set is looked up through LogoNames, so that emblem can read the one icon
// it needs and the service can answer from the set it loaded once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "icon_folder.hpp"
#include "icon_set.hpp"
#include "request.hpp"

namespace emblem {

// Where the names of logos are looked up.
class LogoNames {
 public:
  virtual ~LogoNames() = default;
  // The icon `name` stands for, or nothing. May raise a failure when the
  // set cannot be read at all.
  virtual std::optional<NamedIcon> find(std::string_view name) const = 0;
  // The closest names to `name`, for a suggestion; may be none.
  virtual std::vector<std::string> suggestions(std::string_view name) const = 0;
};

// The set installed with this program, opened when a name is first asked
// for: a run that names no logo never reads it. Without the set, find()
// raises failure::ValueError saying how to get it.
class InstalledLogos final : public LogoNames {
 public:
  InstalledLogos() = default;
  // The set in `folder` instead (a build tree's, say).
  explicit InstalledLogos(std::string folder) : folder_(std::move(folder)) {}
  std::optional<NamedIcon> find(std::string_view name) const override;
  std::vector<std::string> suggestions(std::string_view name) const override;

 private:
  const IconSet& set() const;
  std::string folder_;
  mutable std::optional<IconSet> set_;
};

// A set loaded whole, for the service: every lookup answers from memory.
// It keeps the set as well as the table, whose names point into the set's
// index. The operator's icon folder, when given, comes first: a name that
// is one of its icons, or that the set finds under a slug that is one
// (`logo=GitHub` for a github.svg there), gives the operator's file, drawn
// in its own colours unless one is asked. Without a set, asking for any
// other name is a usage error saying so.
class LoadedLogos final : public LogoNames {
 public:
  explicit LoadedLogos(std::optional<IconSet> set, std::shared_ptr<const IconFolder> folder = nullptr);
  LoadedLogos(const LoadedLogos&) = delete;
  LoadedLogos& operator=(const LoadedLogos&) = delete;
  std::optional<NamedIcon> find(std::string_view name) const override;
  std::vector<std::string> suggestions(std::string_view) const override { return {}; }

 private:
  std::optional<NamedIcon> fromFolder(std::string_view name) const;

  std::optional<IconSet> set_;
  std::optional<IconTable> table_;
  std::shared_ptr<const IconFolder> folder_;
};

// Reads `badge`'s icon file for the fitted layout (at most
// badge.maxIconBytes bytes, checked to be an image), and turns its logo
// into image bytes and colour in its options: a
// data:image URI is decoded (at most badge.maxIconBytes bytes), a name is
// looked up in `names`; a named icon is drawn in the label's text colour
// unless a colour is asked, "brand" is its own colour. Returns warnings for
// a person (a colour asked of a raster logo, which cannot take one).
// Raises UsageError for a name no icon has (the closest names among what it
// accepts) and for a data: URI that holds no image it may take; what
// emblemwright::readImage raises for the icon file.
std::vector<std::string> attachLogo(ResolvedBadge& badge, const LogoNames& names);

}  // namespace emblem
