// The text layer on its own: base64 (the dispatched encoder and the scalar
// core), the attribute table, the serialiser over growing trees, the
// integer parser, and the pieces the renderer fills slots with (escaping,
// integer text).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base64_core.hpp"
#include "base64_scalar.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "emblemwright/svgtext/convert.hpp"
#include "emblemwright/svgtext/escape.hpp"
#include "emblemwright/svgtext/element.hpp"
#include "emblemwright/svgtext/serialise.hpp"
#include "emblemwright/svgtext/string_table.hpp"
#include "noise.hpp"

namespace {

std::string randomBytes(std::size_t size) { return bench::noise(size, 0x9E3779B97F4A7C15u); }

// Input sizes 1 KB, 1 MB and 32 MB; the rate is input bytes per second.
void encodeSizes(benchmark::internal::Benchmark* b) { b->Arg(1 << 10)->Arg(1 << 20)->Arg(32 << 20); }

// The public entry the icon uses: one allocation, then the dispatched core.
void BM_Encode(benchmark::State& state) {
  const std::string bytes = randomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string out;
    svgtext::addEncoded(out, bytes);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Encode)->Apply(encodeSizes);

// The portable core alone, into a buffer allocated once: what a machine
// without AVX2 gets, less the allocation.
void BM_EncodeScalarCore(benchmark::State& state) {
  const std::string bytes = randomBytes(static_cast<std::size_t>(state.range(0)));
  std::string out(svgtext::encodedSize(bytes.size()), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(svgtext::internal::encodeScalar(bytes, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EncodeScalarCore)->Apply(encodeSizes);

// The same core through the dispatch, into the same reused buffer.
void BM_EncodeDispatchedCore(benchmark::State& state) {
  const std::string bytes = randomBytes(static_cast<std::size_t>(state.range(0)));
  std::string out(svgtext::encodedSize(bytes.size()), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(svgtext::internal::encodeRun(bytes, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EncodeDispatchedCore)->Apply(encodeSizes);

// Every attribute table one revision-3 badge builds (sample_shadow's), with
// the same names and values in the same order.
void BM_AttributeTables_OneBadge(benchmark::State& state) {
  using svgtext::toXmlAttributes;
  for (auto _ : state) {
    svgtext::StringTable tables[] = {
        toXmlAttributes({{"xmlns", "http://www.w3.org/2000/svg"},
                         {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
                         {"width", "100"},
                         {"height", "20"}}),
        toXmlAttributes({{"id", "gradient"}, {"x2", "0"}, {"y2", "100%"}}),
        toXmlAttributes({{"offset", "0"}, {"stop-color", "#bbb"}, {"stop-opacity", ".1"}}),
        toXmlAttributes({{"offset", "1"}, {"stop-opacity", ".1"}}),
        svgtext::newStringTable(svgtext::TableMode::modeCaseSensitive),
        toXmlAttributes(
            {{"id", "drop_shadow"}, {"x", "0"}, {"y", "0"}, {"width", "200%"}, {"height", "200%"}}),
        toXmlAttributes({{"result", "offOut"}, {"in", "SourceAlpha"}, {"dx", "1"}, {"dy", "1"}}),
        toXmlAttributes({{"result", "blurOut"}, {"in", "offOut"}, {"stdDeviation", "1"}}),
        toXmlAttributes({{"in", "SourceGraphic"}, {"in2", "blurOut"}, {"mode", "normal"}}),
        toXmlAttributes({{"mask", "url(#gradient)"}}),
        toXmlAttributes({{"x", "0"},
                         {"y", "0"},
                         {"width", "99"},
                         {"height", "20"},
                         {"rx", "4"},
                         {"ry", "4"},
                         {"style", "fill:#77dd77"}}),
        toXmlAttributes({{"x", "84"},
                         {"y", "0"},
                         {"width", "10"},
                         {"height", "20"},
                         {"rx", "0"},
                         {"ry", "0"},
                         {"style", "fill:#212121"}}),
        toXmlAttributes({{"x", "88"},
                         {"y", "0"},
                         {"width", "12"},
                         {"height", "20"},
                         {"rx", "4"},
                         {"ry", "4"},
                         {"style", "fill:#212121"}}),
        toXmlAttributes({{"fill", "url(#gradient)"}, {"d", "M0 0h100v20H0z"}}),
        toXmlAttributes({{"font-family", "DejaVu Sans,Verdana,Geneva,sans-serif"},
                         {"font-size", "12"},
                         {"fill", "#77dd77"}}),
        toXmlAttributes({{"x", "6"}, {"y", "15.0"}, {"fill", "#e0e0e0"}, {"filter", "url(#drop_shadow)"}}),
        toXmlAttributes({{"x", "86"}, {"y", "15.0"}, {"fill", "#dd7777"}, {"filter", ""}}),
    };
    benchmark::DoNotOptimize(tables);
  }
  state.counters["tables"] = 17;
}
BENCHMARK(BM_AttributeTables_OneBadge);

// `n` distinct names put into one fresh table; the time per put stays flat
// across the growth steps (at 44, 87, 172 names).
void BM_TablePut(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; ++i) names.push_back("attribute-" + std::to_string(i));
  for (auto _ : state) {
    svgtext::StringTableObj table(svgtext::TableMode::modeCaseSensitive);
    for (const std::string& name : names) table.put(name, "v");
    benchmark::DoNotOptimize(table.counter());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TablePut)->DenseRange(1, 10, 3)->DenseRange(20, 200, 30)->Arg(200)->Complexity(benchmark::oN);

// A tree of `n` nodes: a root holding groups of one `rect` and one `text`
// element with a text child (three nodes per group, two attributes each).
svgtext::XmlNode treeOf(std::int64_t n) {
  using svgtext::addChild;
  svgtext::XmlNode root = svgtext::newXmlTree("svg", {}, svgtext::toXmlAttributes({{"width", "100"}}));
  std::int64_t nodes = 1;
  while (nodes < n) {
    svgtext::XmlNode group = svgtext::newXmlTree("g", {}, nullptr);
    addChild(group,
             svgtext::newXmlTree("rect", {}, svgtext::toXmlAttributes({{"x", "12"}, {"fill", "#4c1"}})));
    svgtext::XmlNode text = svgtext::newXmlTree("text", {},
                                                svgtext::toXmlAttributes({{"x", "6"}, {"y", "15.0"}}));
    addChild(text, svgtext::newText("a & b"));
    addChild(group, std::move(text));
    addChild(root, std::move(group));
    nodes += 4;
  }
  return root;
}

void BM_ToText(benchmark::State& state) {
  const svgtext::XmlNode tree = treeOf(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = svgtext::toText(tree);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
  state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToText)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_ParseInt(benchmark::State& state) {
  const std::string_view texts[] = {"120", "-9223372036854775808", "1_000_000", "20"};
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (std::string_view text : texts) {
      benchmark::DoNotOptimize(text);
      sum += svgtext::parseInt(text);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4);
}
BENCHMARK(BM_ParseInt);

// A slot text escaped into a buffer: the default font (plain, checked and
// copied a word at a time) and a label with special bytes (byte by byte).
void BM_WriteEscaped(benchmark::State& state) {
  const std::string_view text = state.range(0) == 0
                                    ? std::string_view("DejaVu Sans,Verdana,Geneva,sans-serif")
                                    : std::string_view("R&D's <1> \"quoted\" & more");
  char buffer[256];
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.data());
    char* const end = svgtext::writeEscaped(buffer, text, svgtext::Escape::text);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WriteEscaped)->Arg(0)->Arg(1);

// The eleven numbers of a badge, as the renderer writes them.
void BM_WriteInt_Badge(benchmark::State& state) {
  constexpr std::int64_t kNumbers[] = {100, 20, 11, 1, 1, 77, 80, 16, 89, 6, 82};
  char buffer[11 * svgtext::kMaxIntText];
  for (auto _ : state) {
    char* p = buffer;
    for (std::int64_t n : kNumbers) {
      benchmark::DoNotOptimize(n);
      p = svgtext::writeInt(p, n);
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WriteInt_Badge);

}  // namespace
