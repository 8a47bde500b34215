// The attribute table: open addressing with linear probing, whose slot order
// is the written attribute order. Entries are kept in one vector in the order
// they were first put, and the slot array holds small indices into it, so a
// table of a few attributes costs one allocation for its entries and none for
// its slots. Nothing is ever removed, so a slot once taken stays taken until
// the whole table grows.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "murmur3.hpp"
#include "emblemwright/svgtext/string_table.hpp"

namespace svgtext {
namespace {

// Every table this system builds has at most seven names; one reservation
// covers them all. An empty table (as for `defs`) allocates nothing.
constexpr std::size_t kFirstReserve = 8;

std::uint32_t hashName(std::string_view name) noexcept { return internal::murmur3x86_32(name, 0); }

}  // namespace

StringTableObj::StringTableObj(TableMode mode) : mode_(mode) {}

std::int64_t StringTableObj::counter() const noexcept { return static_cast<std::int64_t>(entries_.size()); }

std::size_t StringTableObj::slotCount() const noexcept { return slotCount_; }

const StringTableObj::Entry* StringTableObj::slot(std::size_t index) const noexcept {
  const std::uint32_t value = slotValue(index);
  return value == 0 ? nullptr : &entries_[value - 1];
}

std::int64_t StringTableObj::rawGet(std::string_view name) const noexcept {
  const std::size_t mask = slotCount_ - 1;
  for (std::size_t i = hashName(name) & mask;; i = (i + 1) & mask) {
    const std::uint32_t value = slotValue(i);
    if (value == 0) return -1;
    if (entries_[value - 1].name == name) return static_cast<std::int64_t>(i);
  }
}

void StringTableObj::put(std::string_view name, std::string value) {
  const std::uint32_t hash = hashName(name);
  const std::size_t mask = slotCount_ - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t taken = slotValue(i);
    if (taken == 0) break;
    if (entries_[taken - 1].name == name) {
      entries_[taken - 1].value = std::move(value);
      return;
    }
  }

  // Grow before touching the entries, so a failed allocation leaves the
  // table as it was.
  if (mustRehash()) enlarge();
  Entry entry{std::string(name), std::move(value)};  // copies `name` before the vector may move
  if (entries_.capacity() == 0) entries_.reserve(kFirstReserve);
  entries_.push_back(std::move(entry));
  rawInsert(static_cast<std::uint32_t>(entries_.size() - 1), hash);
}

// The rule is checked with the counter before the insertion: a 64-slot table
// holds 43 names, and the 44th grows it first (2*64 < 3*43).
bool StringTableObj::mustRehash() const noexcept {
  const auto slots = static_cast<std::int64_t>(slotCount_);
  const std::int64_t used = counter();
  assert(used < slots && "attribute table has no free slot");
  return 2 * slots < 3 * used || slots - used < 4;
}

// Re-inserts the entries in the old slot order, not in insertion order: two
// names that share a home slot in the larger table end up in the order they
// had in the smaller one.
void StringTableObj::enlarge() {
  std::vector<std::uint32_t> order;
  order.reserve(entries_.size());
  for (std::size_t i = 0; i < slotCount_; ++i) {
    if (const std::uint32_t value = slotValue(i); value != 0) order.push_back(value - 1);
  }

  std::vector<std::uint32_t> grown(slotCount_ * 2, 0);
  grownSlots_.swap(grown);
  slotCount_ *= 2;
  for (const std::uint32_t entryIndex : order) rawInsert(entryIndex, hashName(entries_[entryIndex].name));
}

void StringTableObj::rawInsert(std::uint32_t entryIndex, std::uint32_t hash) {
  const std::size_t mask = slotCount_ - 1;
  std::size_t i = hash & mask;
  while (slotValue(i) != 0) i = (i + 1) & mask;
  if (grownSlots_.empty()) {
    // Below 64 entries while the table has its first 64 slots.
    firstSlots_[i] = static_cast<std::uint8_t>(entryIndex + 1);
  } else {
    grownSlots_[i] = entryIndex + 1;
  }
}

StringTable newStringTable(TableMode mode) { return std::make_shared<StringTableObj>(mode); }

StringTable toXmlAttributes(std::initializer_list<Attr> pairs) {
  StringTable table = newStringTable(TableMode::modeCaseSensitive);
  for (const Attr& pair : pairs) table->put(pair.name, std::string(pair.value));
  return table;
}

}  // namespace svgtext
