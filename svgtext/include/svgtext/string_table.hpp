// The attribute table of an element: an open-addressing hash table from
// name to value whose slot order is the order in which the attributes are
// written. That order is part of the file format, so the hash (MurmurHash3,
// x86 32-bit, seed 0), the home slot (hash & (slots - 1)), linear probing
// with wrap-around and the growth rule are fixed, not implementation detail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace svgtext {

// How names are compared; this system only uses byte-exact comparison.
enum class TableMode : std::uint8_t { modeCaseSensitive };

class StringTableObj {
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
  // The entry in slot `index`, or nullptr when that slot is unoccupied.
  // @pre index < slotCount()
  const Entry* slot(std::size_t index) const noexcept;

  TableMode mode() const noexcept { return mode_; }

 private:
  void enlarge();
  void rawInsert(std::uint32_t entryIndex);

  TableMode mode_;
  std::vector<Entry> entries_;          // in insertion order
  std::vector<std::uint32_t> slots_;    // 0 = free, else entry index + 1
};

// Shared reference: an element holds its table by reference.
using StringTable = std::shared_ptr<StringTableObj>;

StringTable newStringTable(TableMode mode);

struct Attr {
  std::string_view name;
  std::string_view value;
};

// A new case-sensitive table holding `pairs`, put in the order given.
StringTable toXmlAttributes(std::initializer_list<Attr> pairs);

}  // namespace svgtext
