// The two JSON parsers Debian offers, on emblem's batch lines: parse one
// line and take out every field a badge line has, as batch rendering does.
// Built and run by bench/batch_bench.sh (not part of the CMake build, since
// only this comparison needs simdjson).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> batchLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 10000; ++i) {
    lines.push_back(R"({"label": "build", "value": "passing )" + std::to_string(i) +
                    R"(", "color": "brightgreen", "label_color": "#555", "style": "flat", "width": 120,)"
                    R"( "shadow": false, "output": "badges/)" +
                    std::to_string(i) + R"(.svg"})");
  }
  return lines;
}

void Nlohmann(benchmark::State& state) {
  const auto lines = batchLines();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      // Builds the whole object in memory before a field is read, and its destruction at the end
      // of each pass is timed too.
      const nlohmann::json object = nlohmann::json::parse(line);
      for (const auto& [key, value] : object.items()) {
        if (value.is_string())
          bytes += value.get_ref<const std::string&>().size();
        else if (value.is_number_integer())
          bytes += static_cast<std::size_t>(value.get<std::int64_t>());
        else if (value.is_boolean())
          bytes += value.get<bool>();
        bytes += key.size();
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(Nlohmann)->Unit(benchmark::kMillisecond);

void Simdjson(benchmark::State& state) {
  const auto lines = batchLines();
  // simdjson may read past the end of its input, so each line is copied into a padded buffer,
  // outside the timed loop.
  std::vector<simdjson::padded_string> padded(lines.begin(), lines.end());
  // One parser serves all lines and reuses its buffers; a document must be finished with before
  // the next iterate.
  simdjson::ondemand::parser parser;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& line : padded) {
      simdjson::ondemand::document doc = parser.iterate(line);
      for (auto field : doc.get_object()) {
        const std::string_view key = field.unescaped_key().value();
        auto value = field.value();
        // Values are parsed only when asked for, so each case must really fetch its value to match
        // the other benchmark.
        switch (value.type().value()) {
          case simdjson::ondemand::json_type::string: bytes += value.get_string().value().size(); break;
          case simdjson::ondemand::json_type::number:
            bytes += static_cast<std::size_t>(value.get_int64().value());
            break;
          case simdjson::ondemand::json_type::boolean: bytes += value.get_bool().value(); break;
          default: break;
        }
        bytes += key.size();
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(Simdjson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
