// The installed icon set: its index read whole (about 100 KB), one SVG read
// per lookup through the library's bounded, checked image reader.
#include "icon_set.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "emblemwright/image.hpp"
#include "suggest.hpp"

namespace emblem {
namespace {

constexpr std::string_view kIndexName = "index.tsv";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string lookupKey(std::string_view name) {
  while (!name.empty() && isSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return fields;
    from = tab + 1;
  }
}

}  // namespace

namespace internal {

std::string slugOf(std::string_view name) {
  std::string slug;
  for (const char c : lookupKey(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      slug += c;
    } else if (c == '+') {
      slug += "plus";
    } else if (c == '.') {
      slug += "dot";
    } else if (c == '&') {
      slug += "and";
    }
  }
  return slug;
}

}  // namespace internal

std::optional<IconSet> IconSet::installed() {
  const std::string program = internal::programFolder();
  if (program.empty()) return std::nullopt;
  return in(program + "/" EMBLEM_ICONS_FROM_PROGRAM);
}

std::optional<IconSet> IconSet::in(const std::string& folder) {
  std::ifstream file(folder + "/" + std::string(kIndexName), std::ios::binary);
  if (!file) return std::nullopt;
  auto index = std::make_unique<std::string>(std::istreambuf_iterator<char>(file),
                                             std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return IconSet(folder, std::move(index));
}

IconSet::IconSet(std::string folder, std::unique_ptr<const std::string> index)
    : folder_(std::move(folder)), index_(std::move(index)) {
  const std::string_view text = *index_;
  entries_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (line.starts_with("# ")) {
      version_ = line.substr(2, line.find(':') - 2);
      continue;
    }
    std::vector<std::string_view> fields = fieldsOf(line);
    if (fields.size() < 3) continue;
    entries_.push_back({fields[0], fields[1], fields[2], {fields.begin() + 3, fields.end()}});
  }
}

const IconEntry* IconSet::entryFor(std::string_view name) const {
  const std::string key = lookupKey(name);
  if (key.empty()) return nullptr;
  for (const IconEntry& e : entries_) {
    if (e.slug == key) return &e;
  }
  for (const IconEntry& e : entries_) {
    if (std::find(e.names.begin(), e.names.end(), key) != e.names.end()) return &e;
  }
  const std::string slug = internal::slugOf(key);
  for (const IconEntry& e : entries_) {
    if (e.slug == slug) return &e;
  }
  return nullptr;
}

NamedIcon IconSet::iconOf(const IconEntry& entry) const {
  return {std::string(entry.slug), std::string(entry.title), std::string(entry.hex),
          emblemwright::readImage(folder_ + "/" + std::string(entry.slug) + ".svg")};
}

std::optional<NamedIcon> IconSet::find(std::string_view name) const {
  const IconEntry* entry = entryFor(name);
  if (entry == nullptr) return std::nullopt;
  return iconOf(*entry);
}

std::vector<std::string> IconSet::suggestions(std::string_view name) const {
  std::vector<std::string> known;
  for (const IconEntry& e : entries_) {
    if (known.empty() || known.back() != e.slug) known.emplace_back(e.slug);
    for (std::string_view n : e.names) known.emplace_back(n);
  }
  const std::string key = lookupKey(name);
  std::vector<std::string> closest;
  while (closest.size() < 3) {
    const std::optional<std::string> next = closestName(key, known);
    if (!next) break;
    known.erase(std::remove(known.begin(), known.end(), *next), known.end());
    closest.push_back(*next);
  }
  return closest;
}

std::vector<NamedIcon> IconSet::loadAll() const {
  std::vector<NamedIcon> icons;
  icons.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // A duplicate shares its icon's file, read once.
    if (i > 0 && entries_[i].slug == entries_[i - 1].slug) {
      icons.push_back({icons.back().slug, std::string(entries_[i].title), std::string(entries_[i].hex),
                       icons.back().svg});
    } else {
      icons.push_back(iconOf(entries_[i]));
    }
  }
  return icons;
}

IconTable::IconTable(const IconSet& set) : icons_(set.loadAll()) {
  // The first icon of a name wins, as in IconSet's search.
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    bySlug_.emplace(icons_[i].slug, i);
    for (std::string_view name : set.entries_[i].names) byName_.emplace(name, i);
  }
}

const NamedIcon* IconTable::find(std::string_view name) const {
  const std::string key = lookupKey(name);
  if (key.empty()) return nullptr;
  if (const auto it = bySlug_.find(key); it != bySlug_.end()) return &icons_[it->second];
  if (const auto it = byName_.find(key); it != byName_.end()) return &icons_[it->second];
  if (const auto it = bySlug_.find(internal::slugOf(key)); it != bySlug_.end()) return &icons_[it->second];
  return nullptr;
}

}  // namespace emblem
