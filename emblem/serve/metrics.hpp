// The service's counters, read by /metrics in the Prometheus text format.
// Each worker thread counts into a shard of its own, so that counting never
// makes threads wait for one another; a scrape adds the shards up.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "endpoint_entry.hpp"

namespace emblem::serve {

// "none" is a request that matched no route or could not be read.
enum class RouteLabel : std::uint8_t { badge, endpoint, healthz, metrics, none };
inline constexpr std::size_t kRouteCount = 5;
inline constexpr std::array<int, 11> kStatuses = {200, 304, 400, 403, 404, 405, 414, 431, 500, 502, 503};
// Upper bounds of the latency buckets in microseconds; one more bucket
// holds everything slower.
inline constexpr std::array<std::uint64_t, 10> kLatencyBoundsUs = {5,   10,  25,   50,   100,
                                                                   250, 500, 1000, 5000, 25000};

struct alignas(64) MetricsShard {
  std::array<std::array<std::atomic<std::uint64_t>, kStatuses.size()>, kRouteCount> requests{};
  std::array<std::atomic<std::uint64_t>, kLatencyBoundsUs.size() + 1> latency{};
  std::atomic<std::uint64_t> latencySumNs{0};
  std::atomic<std::uint64_t> endpointHits{0};  // endpoint badges drawn from a kept document

  // Only the shard's own thread calls these.
  void record(RouteLabel route, int status, std::chrono::nanoseconds took) noexcept;
  void endpointHit() noexcept;
};

class Metrics {
 public:
  explicit Metrics(std::size_t shards);
  MetricsShard& shard(std::size_t index) noexcept { return *shards_[index]; }
  // The whole exposition, in the Prometheus text format 0.0.4.
  std::string render() const;

  std::atomic<std::int64_t> connectionsOpen{0};
  std::atomic<std::uint64_t> connectionsAccepted{0};
  std::atomic<std::uint64_t> connectionsRejected{0};  // over --max-connections
  std::atomic<std::uint64_t> connectionsTimedOut{0};
  const EndpointLookup* endpoints = nullptr;  // its counts, when endpoint badges are on

 private:
  std::vector<std::unique_ptr<MetricsShard>> shards_;
};

}  // namespace emblem::serve
