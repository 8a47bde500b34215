// Counting and the exposition text.
#include "metrics.hpp"

#include <cstdio>

namespace emblem::serve {
namespace {

// Counts answered requests and their times, and writes all counters out as text for a scrape.
// MetricsShard::record and endpointHit go through bump, so a shard needs a single writing thread;
// Metrics::render adds the shards up with relaxed loads while the writers carry on, so one scrape
// may mix slightly different moments. A count's place is its meaning: record picks the row by
// RouteLabel's value and render names that row from this table, so the names must stay in the
// order of the enum.
constexpr std::array<const char*, kRouteCount> kRouteNames = {"badge", "endpoint", "healthz", "metrics", "none"};

// A single writer: a plain load and store is enough, and cheaper than a
// locked increment.
void bump(std::atomic<std::uint64_t>& counter, std::uint64_t by = 1) noexcept {
  counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

// The place of a status in kStatuses: 404 gives 4. A status not listed is counted in the last
// place, 503, which keeps the index in range; a new status needs an entry there to show up as
// itself.
std::size_t statusIndex(int status) noexcept {
  for (std::size_t i = 0; i < kStatuses.size(); ++i) {
    if (kStatuses[i] == status) return i;
  }
  return kStatuses.size() - 1;
}

// Text and numbers of one call must fit in 255 bytes; the rest, final newline included, is cut
// off. snprintf returns the length it wanted to write, not what it wrote, hence the cap below.
void appendf(std::string& out, const char* format, auto... args) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, format, args...);
  if (n > 0)
    out.append(line,
               static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
}

}  // namespace

void MetricsShard::record(RouteLabel route, int status, std::chrono::nanoseconds took) noexcept {
  bump(requests[static_cast<std::size_t>(route)][statusIndex(status)]);
  // Whole microseconds, rounded down: 12700 ns becomes 12, which passes the bounds 5 and 10 and
  // stops at 25, bucket 2. From 25000 up the index is 10, the extra bucket.
  const auto us = static_cast<std::uint64_t>(took.count() / 1000);
  std::size_t bucket = 0;
  while (bucket < kLatencyBoundsUs.size() && us >= kLatencyBoundsUs[bucket]) ++bucket;
  bump(latency[bucket]);
  // The sum keeps the nanoseconds that the bucket choice drops.
  bump(latencySumNs, static_cast<std::uint64_t>(took.count()));
}

void MetricsShard::endpointHit() noexcept { bump(endpointHits); }

// Shards hold atomics, which can be neither copied nor moved, so the vector keeps pointers; the
// references shard() gives out stay good while the vector grows.
Metrics::Metrics(std::size_t shards) {
  for (std::size_t i = 0; i < shards; ++i) shards_.push_back(std::make_unique<MetricsShard>());
}

std::string Metrics::render() const {
  std::string out;
  out.reserve(4096);
  out +=
      "# HELP emblem_http_requests_total Requests answered, by route and status.\n"
      "# TYPE emblem_http_requests_total counter\n";
  for (std::size_t r = 0; r < kRouteCount; ++r) {
    for (std::size_t s = 0; s < kStatuses.size(); ++s) {
      std::uint64_t n = 0;
      for (const auto& shard : shards_) n += shard->requests[r][s].load(std::memory_order_relaxed);
      // A pair of route and status that never occurred has no line at all rather than a zero.
      if (n == 0) continue;
      appendf(out, "emblem_http_requests_total{route=\"%s\",status=\"%d\"} %llu\n", kRouteNames[r],
              kStatuses[s], static_cast<unsigned long long>(n));
    }
  }
  out +=
      "# HELP emblem_http_request_duration_seconds Time from a complete request head to its queued answer.\n"
      "# TYPE emblem_http_request_duration_seconds histogram\n";
  // Carried from bucket to bucket, since a Prometheus bucket includes all the faster ones: counts
  // of 3, 2 and 1 come out as 3, 5 and 6.
  std::uint64_t cumulative = 0, sumNs = 0;
  for (const auto& shard : shards_) sumNs += shard->latencySumNs.load(std::memory_order_relaxed);
  for (std::size_t b = 0; b <= kLatencyBoundsUs.size(); ++b) {
    for (const auto& shard : shards_) cumulative += shard->latency[b].load(std::memory_order_relaxed);
    if (b < kLatencyBoundsUs.size()) {
      // The bounds are kept in microseconds but exposed in seconds: 250 is written as 0.00025.
      appendf(out, "emblem_http_request_duration_seconds_bucket{le=\"%g\"} %llu\n",
              static_cast<double>(kLatencyBoundsUs[b]) / 1e6, static_cast<unsigned long long>(cumulative));
    } else {
      appendf(out, "emblem_http_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n",
              static_cast<unsigned long long>(cumulative));
    }
  }
  appendf(out, "emblem_http_request_duration_seconds_sum %.9f\n", static_cast<double>(sumNs) / 1e9);
  // Uses the total already added up instead of loading again, so that the count equals the +Inf
  // bucket even while workers go on recording.
  appendf(out, "emblem_http_request_duration_seconds_count %llu\n",
          static_cast<unsigned long long>(cumulative));
  appendf(out,
          "# HELP emblem_connections_open Connections open now.\n"
          "# TYPE emblem_connections_open gauge\n"
          "emblem_connections_open %lld\n",
          static_cast<long long>(connectionsOpen.load(std::memory_order_relaxed)));
  appendf(out,
          "# HELP emblem_connections_accepted_total Connections accepted.\n"
          "# TYPE emblem_connections_accepted_total counter\n"
          "emblem_connections_accepted_total %llu\n",
          static_cast<unsigned long long>(connectionsAccepted.load(std::memory_order_relaxed)));
  appendf(out,
          "# HELP emblem_connections_rejected_total Connections refused over the connection limit.\n"
          "# TYPE emblem_connections_rejected_total counter\n"
          "emblem_connections_rejected_total %llu\n",
          static_cast<unsigned long long>(connectionsRejected.load(std::memory_order_relaxed)));
  appendf(out,
          "# HELP emblem_connections_timed_out_total Connections closed by the header-read or idle timeout.\n"
          "# TYPE emblem_connections_timed_out_total counter\n"
          "emblem_connections_timed_out_total %llu\n",
          static_cast<unsigned long long>(connectionsTimedOut.load(std::memory_order_relaxed)));
  // Without an endpoint service the three endpoint counters are left out, not shown as zero.
  if (endpoints == nullptr) return out;
  std::uint64_t hits = 0;
  for (const auto& shard : shards_) hits += shard->endpointHits.load(std::memory_order_relaxed);
  const EndpointLookup::Counts counts = endpoints->counts();
  appendf(out,
          "# HELP emblem_endpoint_fetches_total Endpoint documents fetched from their URL.\n"
          "# TYPE emblem_endpoint_fetches_total counter\n"
          "emblem_endpoint_fetches_total %llu\n",
          static_cast<unsigned long long>(counts.fetches));
  appendf(out,
          "# HELP emblem_endpoint_hits_total Endpoint badges drawn from a document kept from an earlier fetch.\n"
          "# TYPE emblem_endpoint_hits_total counter\n"
          "emblem_endpoint_hits_total %llu\n",
          static_cast<unsigned long long>(hits));
  appendf(out,
          "# HELP emblem_endpoint_failures_total Endpoint fetches that gave no usable document.\n"
          "# TYPE emblem_endpoint_failures_total counter\n"
          "emblem_endpoint_failures_total %llu\n",
          static_cast<unsigned long long>(counts.failures));
  return out;
}

}  // namespace emblem::serve
