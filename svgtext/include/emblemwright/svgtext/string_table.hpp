// The attribute table of an element: an open-addressing hash table from
// name to value whose slot order is the order in which the attributes are
// written. That order is part of the file format, so the hash (MurmurHash3,
// x86 32-bit, seed 0), the home slot (hash & (slots - 1)), linear probing
// with wrap-around and the growth rule are fixed, not implementation detail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/svgtext/export.hpp"

namespace svgtext {

// How names are compared; this system only uses byte-exact comparison.
enum class TableMode : std::uint8_t { modeCaseSensitive };

class SVGTEXT_API StringTableObj {
 public:
  struct Entry {
    std::string name;
    std::string value;
  };

  // 64 unoccupied slots.
  explicit StringTableObj(TableMode mode);

  // Replaces the value of `name` in place if present; otherwise grows the
  // table first when 2*slots < 3*counter or slots - counter < 4, then
  // inserts at the first free slot from the name's home slot.
  void put(std::string_view name, std::string value);

  // The slot holding `name`, or -1.
  std::int64_t rawGet(std::string_view name) const noexcept;

  // Number of occupied slots.
  std::int64_t counter() const noexcept;
  // Number of slots: a power of two, 64 at creation.
  std::size_t slotCount() const noexcept;
  // The entry in slot `index`, or nullptr when that slot is unoccupied;
  // valid until the next put of a new name.
  // @pre index < slotCount()
  const Entry* slot(std::size_t index) const noexcept;

  TableMode mode() const noexcept { return mode_; }

 private:
  static constexpr std::size_t kInitialSlots = 64;

  // What slot `index` holds: 0 when free, else entry index + 1.
  std::uint32_t slotValue(std::size_t index) const noexcept {
    return grownSlots_.empty() ? firstSlots_[index] : grownSlots_[index];
  }
  bool mustRehash() const noexcept;
  void enlarge();
  void rawInsert(std::uint32_t entryIndex, std::uint32_t hash);

  TableMode mode_;
  std::size_t slotCount_ = kInitialSlots;
  std::vector<Entry> entries_;  // in insertion order; slots refer to them
  // A table starts with 64 slots and at most 43 entries, so its slot array
  // fits in bytes inside the object; most tables never grow and so never
  // allocate one. After the first growth the slots move to grownSlots_.
  std::array<std::uint8_t, kInitialSlots> firstSlots_{};
  std::vector<std::uint32_t> grownSlots_;
};

// Shared reference: an element holds its table by reference.
using StringTable = std::shared_ptr<StringTableObj>;

SVGTEXT_API StringTable newStringTable(TableMode mode);

struct Attr {
  std::string_view name;
  std::string_view value;
};

// A new case-sensitive table holding `pairs`, put in the order given.
SVGTEXT_API StringTable toXmlAttributes(std::initializer_list<Attr> pairs);

}  // namespace svgtext
