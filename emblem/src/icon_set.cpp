// The installed icon set: its index read whole (about 100 KB), one SVG read
// per lookup through the library's bounded, checked image reader.
#include "icon_set.hpp"

#include <algorithm>
#include <cstdio>

#include "emblemwright/image.hpp"
#include "suggest.hpp"

namespace emblem {
namespace {

constexpr std::string_view kIndexName = "index.tsv";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// N tabs give N + 1 fields and empty ones are kept, so "a\t\tb" gives "a", "" and "b" and a
// field's position always tells what it is. An empty line gives one empty field. The views point
// into the text behind `line`, which must outlive them.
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

// Letters are folded by hand, so the result does not depend on the locale, and bytes outside ASCII
// pass through unchanged. Spaces inside the name stay: only slugOf drops those.
std::string lookupKey(std::string_view name) {
  while (!name.empty() && isSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// Different spellings meet in one slug: "C++" and "c plus plus" both give "cplusplus". A name with
// no ASCII letter, digit or one of the three signs gives an empty slug.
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
  // With an empty folder the paths below would start at the root of the file system.
  if (program.empty()) return std::nullopt;
  if (auto set = in(program + "/" EMBLEM_ICONS_FROM_PROGRAM)) return set;
  // emblem's twin runs from libexec/emblemwright of the same tree.
  return in(program + "/" EMBLEM_ICONS_FROM_TWIN);
}

std::optional<IconSet> IconSet::in(const std::string& folder) {
  std::FILE* file = std::fopen((folder + "/" + std::string(kIndexName)).c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // Read in one call into a buffer of its size: the index is read on
  // every lookup, and growing a buffer as it arrives costs more than the
  // search.
  auto index = std::make_unique<std::string>();
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    // An empty index skips the read and still makes a set, one with no icons and no version; only
    // a file that cannot be opened or read gives nothing.
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      index->resize(static_cast<std::size_t>(size));
      // The second resize cuts the text to the bytes that arrived, so a short read leaves no NUL
      // padding at the end to be taken for an entry.
      index->resize(std::fread(index->data(), 1, index->size(), file));
    }
  }
  // The error flag has to be taken before fclose, after which the stream may not be used.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return IconSet(folder, std::move(index));
}

// The text is held through a pointer so that its address stays the same when the set is moved:
// version_ and the entries are views into it.
IconSet::IconSet(std::string folder, std::unique_ptr<const std::string> index)
    : folder_(std::move(folder)), index_(std::move(index)) {
  const std::string_view text = *index_;
  // A first line "# simple-icons 16.38.0: ..." gives "simple-icons 16.38.0". With neither a colon
  // nor a line end the count stays huge and substr stops at the end of the text.
  if (text.starts_with("# ")) version_ = text.substr(2, text.find_first_of(":\n") - 2);
}

// Parsed on the first call and kept, so later calls return the same vector. Lines that start with
// '#' or have fewer than three fields, blank ones among them, are passed over.
const std::vector<IconEntry>& IconSet::entries() const {
  if (entries_) return *entries_;
  const std::string_view text = *index_;
  std::vector<IconEntry> entries;
  entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (line.starts_with('#')) continue;
    std::vector<std::string_view> fields = fieldsOf(line);
    if (fields.size() < 3) continue;
    entries.push_back({fields[0], fields[1], fields[2], {fields.begin() + 3, fields.end()}});
  }
  return entries_.emplace(std::move(entries));
}

std::optional<std::string_view> IconSet::lineFor(std::string_view name) const {
  const std::string key = internal::lookupKey(name);
  // An empty key would match an empty field, and a tab or line end inside the key would let the
  // patterns below match across fields or lines.
  if (key.empty() || key.find_first_of("\t\n") != std::string::npos) return std::nullopt;
  // Every entry line follows a line end: the index opens with its comment.
  const std::string_view text = *index_;
  const auto lineAt = [&](std::size_t at) {
    const std::size_t start = text.rfind('\n', at) + 1;
    const std::size_t end = text.find('\n', at);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  };
  const auto bySlug = [&](std::string_view slug) -> std::optional<std::string_view> {
    // The line end before and the tab after make this a match of the whole first field: "git" does
    // not find the line of "github".
    const std::size_t at = text.find("\n" + std::string(slug) + "\t");
    if (at == std::string_view::npos) return std::nullopt;
    return lineAt(at + 1);
  };
  if (const auto line = bySlug(key)) return line;
  // A name is any field after the colour: the title as written, or one of
  // the lower-case names. The first line that has it wins.
  std::size_t best = std::string_view::npos;
  // Two patterns, since a field ends in a tab or, when it is the last, in the line end. The second
  // search stops at the first one's hit, so the earlier place in the text wins.
  for (const std::string& field : {"\t" + key + "\t", "\t" + key + "\n"}) {
    for (std::size_t at = text.find(field); at != std::string_view::npos && at < best;
         at = text.find(field, at + 1)) {
      const std::size_t start = text.rfind('\n', at) + 1;
      // Counts the tabs before the one that opens the match. In "a\tb\tc\td" the match for "b" has
      // none, for "c" one and for "d" two, so only fields from the fourth on are accepted, the
      // ones entries() puts in `names`.
      if (std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                     text.begin() + static_cast<std::ptrdiff_t>(at), '\t') >= 2) {
        best = at;
        break;
      }
    }
  }
  if (best != std::string_view::npos) return lineAt(best + 1);
  // Tried last, so that an exact slug or listed name comes before a spelling that only reduces to
  // a slug.
  return bySlug(internal::slugOf(key));
}

// The file name comes from the index's slug, not from what the caller asked for. The strings are
// copied, so the icon does not depend on the set's lifetime.
NamedIcon IconSet::iconOf(const IconEntry& entry) const {
  return {std::string(entry.slug), std::string(entry.title), std::string(entry.hex),
          emblemwright::readImage(folder_ + "/" + std::string(entry.slug) + ".svg")};
}

std::optional<NamedIcon> IconSet::find(std::string_view name) const {
  const std::optional<std::string_view> line = lineFor(name);
  if (!line) return std::nullopt;
  const std::vector<std::string_view> fields = fieldsOf(*line);
  // The same minimum as in entries(), so a line too short to be listed is not found either.
  if (fields.size() < 3) return std::nullopt;
  return iconOf({fields[0], fields[1], fields[2], {}});
}

std::vector<std::string> IconSet::suggestions(std::string_view name) const {
  std::vector<std::string> known;
  for (const IconEntry& e : entries()) {
    if (known.empty() || known.back() != e.slug) known.emplace_back(e.slug);
    for (std::string_view n : e.names) known.emplace_back(n);
  }
  const std::string key = internal::lookupKey(name);
  std::vector<std::string> closest;
  while (closest.size() < 3) {
    const std::optional<std::string> next = closestName(key, known);
    if (!next) break;
    // Every copy of the name goes, as one name may stand for several entries; otherwise the next
    // round would return it again.
    known.erase(std::remove(known.begin(), known.end(), *next), known.end());
    closest.push_back(*next);
  }
  return closest;
}

// Gives exactly one icon per entry, in the same order: IconTable pairs the two by position.
// Duplicates are recognised only when their lines are neighbours.
std::vector<NamedIcon> IconSet::loadAll() const {
  const std::vector<IconEntry>& entries = this->entries();
  std::vector<NamedIcon> icons;
  icons.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A duplicate shares its icon's file, read once.
    if (i > 0 && entries[i].slug == entries[i - 1].slug) {
      icons.push_back(
          {icons.back().slug, std::string(entries[i].title), std::string(entries[i].hex), icons.back().image});
    } else {
      icons.push_back(iconOf(entries[i]));
    }
  }
  return icons;
}

// The maps' keys are views: slugs into icons_, which must not change after this, and names into
// the set's index, so the set must outlive the table. emplace leaves a key that is already there
// alone.
IconTable::IconTable(const IconSet& set) : icons_(set.loadAll()) {
  // The first icon of a name wins, as in IconSet's search.
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    bySlug_.emplace(icons_[i].slug, i);
    for (std::string_view name : set.entries()[i].names) byName_.emplace(name, i);
  }
}

// The same order as IconSet::lineFor: slug, listed name, then the slug made from the name. The
// pointer is into icons_ and is good as long as the table is.
const NamedIcon* IconTable::find(std::string_view name) const {
  const std::string key = internal::lookupKey(name);
  if (key.empty()) return nullptr;
  if (const auto it = bySlug_.find(key); it != bySlug_.end()) return &icons_[it->second];
  if (const auto it = byName_.find(key); it != byName_.end()) return &icons_[it->second];
  if (const auto it = bySlug_.find(internal::slugOf(key)); it != bySlug_.end()) return &icons_[it->second];
  return nullptr;
}

std::string logoColour(std::string_view asked, const NamedIcon* named, std::string_view labelTextColour) {
  const bool branded = named != nullptr && !named->hex.empty();
  // Must come before the next test, which would hand "brand" back as if it were a colour.
  if (internal::lookupKey(asked) == "brand") return branded ? "#" + named->hex : std::string();
  if (!asked.empty()) return std::string(asked);
  return branded ? std::string(labelTextColour) : std::string();
}

}  // namespace emblem
