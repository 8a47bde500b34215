// The service operator's own icons (`emblem serve --icons DIR`): every
// NAME.svg and NAME.png of one folder, read and checked once at start-up,
// so that a request can only pick one of them by name and never names a
// file. Its names come before the brand icon set's: a github.svg there is
// what `logo=github` draws.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "emblemwright/image.hpp"

namespace emblem {

struct FolderIcon {
  std::string name;   // the file's stem as written: "GitHub" for GitHub.svg
  std::string path;   // the file, as the folder was named plus its name
  std::string image;  // its bytes, an image emblemwright::describeImage accepts
  emblemwright::ImageKind kind = emblemwright::ImageKind::png;
};

class IconFolder {
 public:
  // No icons.
  IconFolder() = default;
  // The icons of `dir`: each regular file (or link to one) named NAME.svg
  // or NAME.png, the ending in any case, NAME of ASCII letters, digits,
  // '-', '_' and '.', not starting with '.'; other files are passed over. Each is read through
  // emblemwright::readImage within `limit` bytes and recognised by its
  // content (a PNG named .svg is a PNG icon).
  // Raises UsageError "invalid --icons 'DIR': WHY" when the folder cannot
  // be listed, when a file is no image or cannot be read (WHY is what
  // readImage says), and when two files have one name ("`a.png` and
  // `A.svg` are both the icon a").
  static IconFolder read(const std::string& dir, std::size_t limit = emblemwright::kDefaultImageLimit);

  // The icon named `name`: the file stem in any ASCII case, with spaces
  // around it ignored, as the brand set's names are; null when none is.
  const FolderIcon* find(std::string_view name) const;
  std::size_t size() const noexcept { return icons_.size(); }
  // Adds an icon already checked (what read() does for each file); false,
  // adding nothing, when the folder has one of that name.
  bool add(FolderIcon icon);

 private:
  std::map<std::string, FolderIcon, std::less<>> icons_;  // by the name in lower case
};

}  // namespace emblem
