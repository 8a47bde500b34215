// The logo step, after resolve(): it may read the icon set, which resolve
// never does, so that checking a request stays a pure function.
#include "logo.hpp"

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/image.hpp"
#include "request_fields.hpp"

namespace emblem {

const IconSet& InstalledLogos::set() const {
  if (!set_) {
    set_ = folder_.empty() ? IconSet::installed() : IconSet::in(folder_);
    if (!set_) throw failure::ValueError(std::string(kIconSetMissing), FAILURE_SITE("findLogo"));
  }
  return *set_;
}

std::optional<NamedIcon> InstalledLogos::find(std::string_view name) const { return set().find(name); }

std::vector<std::string> InstalledLogos::suggestions(std::string_view name) const {
  return set().suggestions(name);
}

LoadedLogos::LoadedLogos(std::optional<IconSet> set, std::shared_ptr<const IconFolder> folder)
    : set_(std::move(set)), folder_(std::move(folder)) {
  if (set_) table_.emplace(*set_);
}

std::optional<NamedIcon> LoadedLogos::fromFolder(std::string_view name) const {
  const FolderIcon* own = folder_ ? folder_->find(name) : nullptr;
  if (own == nullptr) return std::nullopt;
  // No brand colour: the operator's art keeps its own colours.
  return NamedIcon{internal::lookupKey(own->name), own->name, "", own->image};
}

std::optional<NamedIcon> LoadedLogos::find(std::string_view name) const {
  if (auto own = fromFolder(name)) return own;
  if (!table_) throw UsageError("the named icons are not installed here");
  const NamedIcon* icon = table_->find(name);
  if (icon == nullptr) return std::nullopt;
  if (auto own = fromFolder(icon->slug)) return own;
  return *icon;
}

std::vector<std::string> attachLogo(ResolvedBadge& badge, const LogoNames& names) {
  // An icon file is read here, within the bound, before anything is
  // written: /dev/zero or a FIFO fed without end stops at the bound. The
  // revisions read theirs as they draw, as badge_cli's does.
  emblemwright::BadgeOptions& o = badge.options;
  if (badge.layout == emblemwright::Revision::fitted && !o.image_path.empty()) {
    o.image_data = emblemwright::readImage(o.image_path, badge.maxIconBytes);
    o.image_path.clear();
  }
  if (!badge.logo) return {};
  const std::string& asked = *badge.logo;
  std::optional<NamedIcon> named;
  std::string bytes;
  if (asked.starts_with("data:")) {
    try {
      bytes = emblemwright::decodeImageUri(asked, badge.maxIconBytes);
    } catch (const failure::ValueError& e) {
      throw UsageError(e.message());
    }
  } else {
    named = names.find(asked);
    if (!named) {
      std::string accepted = "a named icon or a data:image/ URI";
      const std::vector<std::string> closest = names.suggestions(asked);
      for (std::size_t i = 0; i < closest.size(); ++i)
        accepted += (i == 0 ? "; closest: " : ", ") + closest[i];
      throw UsageError(*fieldNamed("logo"), asked, accepted);
    }
    bytes = named->image;
  }
  std::vector<std::string> warnings;
  std::string colour = logoColour(badge.logoColour.value_or(""), named ? &*named : nullptr,
                                  badge.options.label_text_color);
  // What the logo is matters only when a colour was asked of it, and the
  // brand set's icons are SVG: a service's badge with a named logo scans
  // the icon's SVG only where the library draws it.
  const bool brandIcon = named && !named->hex.empty();
  if (badge.logoColour && *badge.logoColour != "brand" && !brandIcon) {
    const auto kind = emblemwright::describeImage(bytes);
    if (kind && emblemwright::isRaster(kind->kind)) {
      warnings.push_back("the logo is a raster image and takes no colour; the colour asked is not used");
      colour.clear();
    }
  }
  badge.options.image_data = std::move(bytes);
  badge.options.image_color = std::move(colour);
  return warnings;
}

}  // namespace emblem
