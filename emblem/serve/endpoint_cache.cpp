// The cache's lock covers only its map and lists: fetching, parsing and the
// callbacks run outside it, and each waiter is called on its own executor.
#include "endpoint_cache.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <utility>

namespace emblem::serve {
namespace {

// What a kept entry costs besides its texts: the node, the slot, the list
// entry and the shared block, roughly.
constexpr std::size_t kEntryOverhead = 256;

std::size_t textBytes(const EndpointEntry& e) {
  std::size_t n = e.problem.size();
  if (const auto& d = e.document) {
    n += d->label.size() + d->message.size();
    for (const auto* text :
         {&d->color, &d->labelColor, &d->namedLogo, &d->logoSvg, &d->logoColor, &d->style}) {
      if (*text) n += (*text)->size();
    }
  }
  return n;
}

}  // namespace

EndpointCache::EndpointCache(Fetcher& fetcher, EndpointTimes times, std::size_t budgetBytes)
    : fetcher_(fetcher), times_(times), budget_(budgetBytes) {}

std::shared_ptr<const EndpointEntry> EndpointCache::fresh(const std::string& url) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = slots_.find(url);
  if (it == slots_.end() || !it->second.entry || it->second.entry->expires <= EndpointClock::now())
    return nullptr;
  hits_.fetch_add(1, std::memory_order_relaxed);
  return it->second.entry;
}

void EndpointCache::fetch(const std::string& url, boost::asio::any_io_executor executor, Done done) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = slots_.try_emplace(url);
    Slot& slot = it->second;
    if (added) {
      slot.age = age_.insert(age_.end(), url);
      slot.bytes = url.size() + kEntryOverhead;
      bytes_ += slot.bytes;
    }
    // Finished meanwhile by another request's fetch.
    if (!slot.fetching && slot.entry && slot.entry->expires > EndpointClock::now()) {
      hits_.fetch_add(1, std::memory_order_relaxed);
      boost::asio::post(executor, [done = std::move(done), entry = slot.entry] { done(entry); });
      return;
    }
    slot.waiters.push_back({executor, std::move(done)});
    if (slot.fetching) return;
    slot.fetching = true;
  }
  fetches_.fetch_add(1, std::memory_order_relaxed);
  fetcher_.fetch(url, executor, [this, url](FetchOutcome outcome) { finished(url, outcome); });
}

void EndpointCache::finished(const std::string& url, const FetchOutcome& outcome) {
  const std::shared_ptr<const EndpointEntry> entry = entryFor(outcome, times_, EndpointClock::now());
  if (!entry->problem.empty()) failures_.fetch_add(1, std::memory_order_relaxed);
  std::vector<Waiter> waiters;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = slots_.find(url);
    if (it != slots_.end()) {
      Slot& slot = it->second;
      waiters.swap(slot.waiters);
      slot.fetching = false;
      const std::size_t cost = url.size() + kEntryOverhead + textBytes(*entry);
      bytes_ = bytes_ - slot.bytes + cost;
      slot.bytes = cost;
      slot.entry = entry;
      age_.splice(age_.end(), age_, slot.age);
      keepWithinBudget();
    }
  }
  for (Waiter& w : waiters) boost::asio::post(w.executor, [done = std::move(w.done), entry] { done(entry); });
}

// Drops the oldest entries until the budget holds; a slot with a fetch
// under way stays, since its waiters are still to be called.
void EndpointCache::keepWithinBudget() {
  for (auto it = age_.begin(); bytes_ > budget_ && it != age_.end();) {
    const auto slot = slots_.find(*it);
    if (slot->second.fetching) {
      ++it;
      continue;
    }
    bytes_ -= slot->second.bytes;
    slots_.erase(slot);
    it = age_.erase(it);
  }
}

void EndpointCache::dropWaiters() {
  std::vector<Waiter> dropped;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [url, slot] : slots_) {
      for (Waiter& w : slot.waiters) dropped.push_back(std::move(w));
      slot.waiters.clear();
    }
  }
  // Destroyed here, outside the lock: a connection's end may reach the cache.
}

EndpointCache::Counts EndpointCache::counts() const noexcept {
  return {fetches_.load(std::memory_order_relaxed), hits_.load(std::memory_order_relaxed),
          failures_.load(std::memory_order_relaxed)};
}

std::size_t EndpointCache::bytes() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

}  // namespace emblem::serve
