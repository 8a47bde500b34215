// The attribute table decides the written attribute order, so these tests pin
// slots, not just lookups: the home slot of every name the renderer uses, the
// written order of every attribute set it builds, and the layout after growth
// against a plain model of the table that shares no code with it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "murmur3.hpp"
#include "emblemwright/svgtext/string_table.hpp"

namespace svgtext {
namespace {

using Placed = std::pair<std::string, std::size_t>;  // name, slot

// The occupied slots from first to last: the order the serialiser writes.
std::vector<Placed> placed(const StringTableObj& table) {
  std::vector<Placed> out;
  for (std::size_t i = 0; i < table.slotCount(); ++i) {
    if (const StringTableObj::Entry* entry = table.slot(i)) out.emplace_back(entry->name, i);
  }
  return out;
}

// Built with += rather than "literal" + std::string, which trips a false
// -Wrestrict in g++ 12 at -O3.
std::string numbered(std::string_view prefix, int i) {
  std::string out(prefix);
  out += std::to_string(i);
  return out;
}

std::size_t home64(std::string_view name) { return internal::murmur3x86_32(name, 0) & 63u; }

// Test-time search for a few names with a wanted hash property, so that the
// collision and wrap-around cases do not depend on guessed names.
template <class Pred>
std::vector<std::string> findNames(std::size_t count, Pred pred) {
  std::vector<std::string> names;
  for (int i = 0; names.size() < count; ++i) {
    std::string name = numbered("k", i);
    if (pred(internal::murmur3x86_32(name, 0))) names.push_back(std::move(name));
  }
  return names;
}

TEST(StringTable, HomeSlotsOfRendererNames) {
  struct Case {
    int line;
    std::string_view name;
    std::size_t slot;
  };
  const Case kCases[] = {
      {__LINE__, "d", 51},          {__LINE__, "dx", 62},          {__LINE__, "dy", 38},
      {__LINE__, "fill", 33},       {__LINE__, "filter", 10},      {__LINE__, "font-family", 62},
      {__LINE__, "font-size", 14},  {__LINE__, "height", 55},      {__LINE__, "id", 33},
      {__LINE__, "in", 17},         {__LINE__, "in2", 9},          {__LINE__, "mask", 43},
      {__LINE__, "mode", 9},        {__LINE__, "offset", 39},      {__LINE__, "result", 50},
      {__LINE__, "rx", 52},         {__LINE__, "ry", 58},          {__LINE__, "stdDeviation", 51},
      {__LINE__, "stop-color", 4},  {__LINE__, "stop-opacity", 5}, {__LINE__, "style", 4},
      {__LINE__, "width", 17},      {__LINE__, "x", 27},           {__LINE__, "x2", 32},
      {__LINE__, "xlink:href", 15}, {__LINE__, "xmlns", 35},       {__LINE__, "xmlns:xlink", 25},
      {__LINE__, "y", 22},          {__LINE__, "y2", 58},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const StringTable table = toXmlAttributes({{c.name, "v"}});
    EXPECT_EQ(table->rawGet(c.name), static_cast<std::int64_t>(c.slot));
    EXPECT_EQ(placed(*table), (std::vector<Placed>{{std::string(c.name), c.slot}}));
  }
}

// Every attribute set the renderer builds, given in the renderer's order,
// and the order in which the serialiser will write it.
TEST(StringTable, WrittenOrderOfEveryRendererSet) {
  struct Case {
    int line;
    std::vector<std::string_view> given;
    std::vector<Placed> written;
  };
  const Case kCases[] = {
      {__LINE__,
       {"xmlns", "xmlns:xlink", "width", "height"},
       {{"width", 17}, {"xmlns:xlink", 25}, {"xmlns", 35}, {"height", 55}}},
      {__LINE__, {"id", "x2", "y2"}, {{"x2", 32}, {"id", 33}, {"y2", 58}}},
      {__LINE__,
       {"offset", "stop-color", "stop-opacity"},
       {{"stop-color", 4}, {"stop-opacity", 5}, {"offset", 39}}},
      {__LINE__, {"offset", "stop-opacity"}, {{"stop-opacity", 5}, {"offset", 39}}},
      {__LINE__, {"mask"}, {{"mask", 43}}},
      {__LINE__,
       {"x", "y", "width", "height", "rx", "ry", "style"},
       {{"style", 4}, {"width", 17}, {"y", 22}, {"x", 27}, {"rx", 52}, {"height", 55}, {"ry", 58}}},
      {__LINE__, {"fill", "d"}, {{"fill", 33}, {"d", 51}}},
      {__LINE__,
       {"font-family", "font-size", "fill"},
       {{"font-size", 14}, {"fill", 33}, {"font-family", 62}}},
      {__LINE__, {"x", "y", "fill", "filter"}, {{"filter", 10}, {"y", 22}, {"x", 27}, {"fill", 33}}},
      {__LINE__, {"x", "y", "fill"}, {{"y", 22}, {"x", 27}, {"fill", 33}}},
      {__LINE__,
       {"xlink:href", "width", "height", "x", "y", "fill"},
       {{"xlink:href", 15}, {"width", 17}, {"y", 22}, {"x", 27}, {"fill", 33}, {"height", 55}}},
      {__LINE__, {}, {}},
      {__LINE__,
       {"id", "x", "y", "width", "height"},
       {{"width", 17}, {"y", 22}, {"x", 27}, {"id", 33}, {"height", 55}}},
      {__LINE__, {"result", "in", "dx", "dy"}, {{"in", 17}, {"dy", 38}, {"result", 50}, {"dx", 62}}},
      {__LINE__, {"result", "in", "stdDeviation"}, {{"in", 17}, {"result", 50}, {"stdDeviation", 51}}},
      // in2 and mode share home slot 9: the one given first keeps it.
      {__LINE__, {"in", "in2", "mode"}, {{"in2", 9}, {"mode", 10}, {"in", 17}}},
      {__LINE__, {"in", "mode", "in2"}, {{"mode", 9}, {"in2", 10}, {"in", 17}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const StringTable table = newStringTable(TableMode::modeCaseSensitive);
    for (std::string_view name : c.given) table->put(name, std::string(name) + "=v");
    EXPECT_EQ(placed(*table), c.written);
    EXPECT_EQ(table->counter(), static_cast<std::int64_t>(c.given.size()));
    EXPECT_EQ(table->slotCount(), 64u);
    for (const Placed& p : c.written) {
      EXPECT_EQ(table->rawGet(p.first), static_cast<std::int64_t>(p.second)) << p.first;
      EXPECT_EQ(table->slot(p.second)->value, p.first + "=v");
    }
  }
}

TEST(StringTable, DuplicateNameKeepsFirstSlotWithLastValue) {
  struct Case {
    int line;
    std::initializer_list<Attr> pairs;
    std::vector<std::pair<std::string_view, std::string_view>> written;  // name, value
  };
  const Case kCases[] = {
      {__LINE__, {{"x", "1"}, {"x", "2"}}, {{"x", "2"}}},
      {__LINE__, {{"x", "1"}, {"fill", "a"}, {"x", "2"}, {"x", ""}}, {{"x", ""}, {"fill", "a"}}},
      // The second in2 must find the existing entry at 9, not a free slot
      // further along the probe run.
      {__LINE__, {{"in2", "a"}, {"mode", "b"}, {"in2", "c"}}, {{"in2", "c"}, {"mode", "b"}}},
      {__LINE__, {{"in2", "a"}, {"mode", "b"}, {"mode", "c"}}, {{"in2", "a"}, {"mode", "c"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const StringTable table = toXmlAttributes(c.pairs);
    std::vector<std::pair<std::string_view, std::string_view>> written;
    for (std::size_t i = 0; i < table->slotCount(); ++i) {
      if (const StringTableObj::Entry* e = table->slot(i)) written.emplace_back(e->name, e->value);
    }
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(table->counter(), static_cast<std::int64_t>(c.written.size()));
  }
}

TEST(StringTable, NamesDifferingInCaseAreDistinct) {
  const StringTable table = toXmlAttributes({{"fill", "a"}, {"Fill", "b"}, {"FILL", "c"}});
  EXPECT_EQ(table->counter(), 3);
  EXPECT_EQ(table->rawGet("fill"), 33);
  EXPECT_EQ(table->rawGet("Fill"), static_cast<std::int64_t>(home64("Fill")));
  EXPECT_EQ(table->slot(static_cast<std::size_t>(table->rawGet("Fill")))->value, "b");
  EXPECT_EQ(table->slot(static_cast<std::size_t>(table->rawGet("FILL")))->value, "c");
  EXPECT_EQ(table->rawGet("fILL"), -1);
}

TEST(StringTable, EmptyNameLandsInSlotZeroAndIsWrittenFirst) {
  const StringTable table = toXmlAttributes({{"x", "1"}, {"", "empty"}, {"style", "s"}});
  EXPECT_EQ(placed(*table), (std::vector<Placed>{{"", 0}, {"style", 4}, {"x", 27}}));
  EXPECT_EQ(table->slot(0)->value, "empty");
}

TEST(StringTable, LookupFollowsProbeRunAndStopsAtFreeSlot) {
  const StringTable table = toXmlAttributes({{"fill", "f"}, {"id", "i"}});  // both home 33
  EXPECT_EQ(table->rawGet("fill"), 33);
  EXPECT_EQ(table->rawGet("id"), 34);
  EXPECT_EQ(table->rawGet("d"), -1);  // home 51, free
  EXPECT_EQ(newStringTable(TableMode::modeCaseSensitive)->rawGet(""), -1);

  // A name whose home is taken by another, and which is itself absent.
  const StringTable onlyFill = toXmlAttributes({{"fill", "f"}});
  EXPECT_EQ(onlyFill->rawGet("id"), -1);
  EXPECT_EQ(onlyFill->slot(34), nullptr);
}

TEST(StringTable, ProbingWrapsFromLastSlotToFirst) {
  const std::vector<std::string> last = findNames(3, [](std::uint32_t h) { return (h & 63u) == 63u; });
  const StringTable table = newStringTable(TableMode::modeCaseSensitive);
  for (const std::string& name : last) table->put(name, name);
  EXPECT_EQ(placed(*table), (std::vector<Placed>{{last[1], 0}, {last[2], 1}, {last[0], 63}}));
  EXPECT_EQ(table->rawGet(last[2]), 1);
}

// The plain table the real one must match slot for slot: an array of
// optional entries, lookups by scanning every slot, growth by rebuilding.
class ModelTable {
 public:
  struct Slot {
    bool used = false;
    std::string name;
    std::string value;
  };

  void put(const std::string& name, const std::string& value) {
    for (Slot& s : slots_) {
      if (s.used && s.name == name) {
        s.value = value;
        return;
      }
    }
    const auto n = static_cast<std::int64_t>(slots_.size());
    if (2 * n < 3 * counter_ || n - counter_ < 4) {
      std::vector<Slot> bigger(slots_.size() * 2);
      for (const Slot& s : slots_) {
        if (s.used) insertInto(bigger, s.name, s.value);
      }
      slots_ = std::move(bigger);
    }
    insertInto(slots_, name, value);
    ++counter_;
  }

  const std::vector<Slot>& slots() const { return slots_; }
  std::int64_t counter() const { return counter_; }

 private:
  static void insertInto(std::vector<Slot>& slots, const std::string& name, const std::string& value) {
    std::size_t i = internal::murmur3x86_32(name, 0) % slots.size();
    while (slots[i].used) i = (i + 1) % slots.size();
    slots[i] = Slot{true, name, value};
  }

  std::vector<Slot> slots_ = std::vector<Slot>(64);
  std::int64_t counter_ = 0;
};

void expectSameLayout(const StringTableObj& table, const ModelTable& model) {
  ASSERT_EQ(table.slotCount(), model.slots().size());
  EXPECT_EQ(table.counter(), model.counter());
  for (std::size_t i = 0; i < table.slotCount(); ++i) {
    const StringTableObj::Entry* entry = table.slot(i);
    const ModelTable::Slot& expected = model.slots()[i];
    ASSERT_EQ(entry != nullptr, expected.used) << "slot " << i;
    if (entry) {
      EXPECT_EQ(entry->name, expected.name) << "slot " << i;
      EXPECT_EQ(entry->value, expected.value) << "slot " << i;
    }
  }
}

TEST(StringTable, GrowsExactlyAtTheFortyFourthName) {
  const StringTable table = newStringTable(TableMode::modeCaseSensitive);
  for (int i = 0; i < 43; ++i) table->put(numbered("n", i), "v");
  EXPECT_EQ(table->slotCount(), 64u);
  EXPECT_EQ(table->counter(), 43);

  table->put("n0", "replaced");  // not a new name: no growth
  EXPECT_EQ(table->slotCount(), 64u);

  table->put("n43", "v");
  EXPECT_EQ(table->slotCount(), 128u);
  EXPECT_EQ(table->counter(), 44);
}

// Growth re-inserts in the old slot order. Two names whose home is the last
// slot in both sizes tell that apart from insertion order: the second one
// wrapped to slot 0, so it is re-inserted first and takes the last slot.
TEST(StringTable, GrowthReinsertsInOldSlotOrder) {
  const std::vector<std::string> lastSlot = findNames(2, [](std::uint32_t h) { return (h & 127u) == 127u; });
  // Fillers stay clear of the slots around the wrap.
  const std::vector<std::string> fillers = findNames(42, [](std::uint32_t h) {
    const std::uint32_t home = h & 127u;
    return home > 2 && home < 120;
  });

  const StringTable table = newStringTable(TableMode::modeCaseSensitive);
  ModelTable model;
  for (const std::string& name : lastSlot) {
    table->put(name, name);
    model.put(name, name);
  }
  EXPECT_EQ(table->rawGet(lastSlot[0]), 63);
  EXPECT_EQ(table->rawGet(lastSlot[1]), 0);

  for (const std::string& name : fillers) {
    table->put(name, name);
    model.put(name, name);
  }
  ASSERT_EQ(table->slotCount(), 128u);
  EXPECT_EQ(table->rawGet(lastSlot[1]), 127);
  EXPECT_EQ(table->rawGet(lastSlot[0]), 0);
  expectSameLayout(*table, model);
}

// Slot for slot against the model through several growths, with repeated
// names mixed in, checked after every put.
TEST(StringTable, MatchesModelThroughRepeatedGrowth) {
  const StringTable table = newStringTable(TableMode::modeCaseSensitive);
  ModelTable model;
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    // Every fifth put names an earlier attribute again with a new value.
    const int id = i % 5 == 4 ? i / 3 : i;
    const std::string name = numbered("attr-", id);
    const std::string value = numbered("v", i);
    table->put(name, value);
    model.put(name, value);
    expectSameLayout(*table, model);
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(table->slotCount(), 512u);  // grew at least three times
}

}  // namespace
}  // namespace svgtext
