// Reading the operator's icon folder once: listing it, checking each icon
// file through the library's bounded image reader, and the names it is
// found by.
#include "icon_folder.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "emblemwright/failure/failure.hpp"
#include "icon_set.hpp"
#include "request.hpp"

namespace emblem {
namespace {

// A hidden file is passed over: copies of a folder made on some systems
// bring a "._NAME.png" of other data beside every file.
bool plainName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Whether the file's ending makes it an icon: what it holds decides what
// kind, but only these two endings are looked at, so that notes, editors'
// copies and other files beside the icons are left alone.
bool iconEnding(const std::filesystem::path& path) {
  const std::string ending = internal::lookupKey(path.extension().string());
  return ending == ".svg" || ending == ".png";
}

}  // namespace

IconFolder IconFolder::read(const std::string& dir, std::size_t limit) {
  namespace fs = std::filesystem;
  const auto refuse = [&](const std::string& why) {
    return UsageError("invalid --icons '" + dir + "': " + why);
  };
  IconFolder folder;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) throw refuse(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (!iconEnding(path) || !it->is_regular_file(ec)) continue;
    FolderIcon icon{path.stem().string(), path.string(), {}, {}};
    if (!plainName(icon.name)) continue;
    try {
      icon.image = emblemwright::readImage(icon.path, limit);
    } catch (const failure::Failure& e) {
      throw refuse(e.message());
    }
    // readImage took it, so it is an image describeImage knows.
    icon.kind = emblemwright::describeImage(icon.image)->kind;
    const std::string key = internal::lookupKey(icon.name), file = path.filename().string();
    if (!folder.add(std::move(icon))) {
      // In name order: the folder lists them in no order of its own.
      const std::string held = fs::path(folder.find(key)->path).filename().string();
      const auto [first, second] = std::minmax(held, file);
      throw refuse("`" + first + "` and `" + second + "` are both the icon " + key);
    }
  }
  if (ec) throw refuse(ec.message());
  return folder;
}

bool IconFolder::add(FolderIcon icon) {
  std::string key = internal::lookupKey(icon.name);
  return icons_.try_emplace(std::move(key), std::move(icon)).second;
}

const FolderIcon* IconFolder::find(std::string_view name) const {
  const auto it = icons_.find(internal::lookupKey(name));
  return it == icons_.end() ? nullptr : &it->second;
}

}  // namespace emblem
