// Endpoint documents by URL, kept for as long as they ask (and at least the
// operator's --max-age), within a byte budget. Requests for a URL whose
// fetch is under way wait for that fetch instead of starting their own, so
// a popular badge costs its document's server one request per period
// however many readers load it at once.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "endpoint_entry.hpp"
#include "endpoint_fetch.hpp"

namespace emblem::serve {

class EndpointCache {
 public:
  using Done = std::function<void(std::shared_ptr<const EndpointEntry>)>;

  EndpointCache(Fetcher& fetcher, EndpointTimes times, std::size_t budgetBytes);

  // The entry for `url` when one is kept and has not expired (a hit).
  std::shared_ptr<const EndpointEntry> fresh(const std::string& url);

  // Fetches `url`, or joins the fetch under way, and calls `done` on
  // `executor` with the new entry.
  void fetch(const std::string& url, boost::asio::any_io_executor executor, Done done);

  struct Counts {
    std::uint64_t fetches, hits, failures;
  };
  Counts counts() const noexcept;
  std::size_t bytes() const;

  // Drops every waiter without calling it, and with it what it holds (the
  // connections waiting): for when their event loops have stopped and are
  // about to go, before this cache does.
  void dropWaiters();

 private:
  struct Waiter {
    boost::asio::any_io_executor executor;
    Done done;
  };
  struct Slot {
    std::shared_ptr<const EndpointEntry> entry;
    std::vector<Waiter> waiters;
    bool fetching = false;
    std::size_t bytes = 0;
    std::list<std::string>::iterator age;  // in age_, newest last
  };

  void finished(const std::string& url, const FetchOutcome& outcome);
  void keepWithinBudget();

  Fetcher& fetcher_;
  EndpointTimes times_;
  std::size_t budget_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Slot> slots_;
  std::list<std::string> age_;
  std::size_t bytes_ = 0;
  std::atomic<std::uint64_t> fetches_{0}, hits_{0}, failures_{0};
};

}  // namespace emblem::serve
