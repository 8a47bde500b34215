// Endpoint badges as the server runs them: the documents the answers look
// up, and the fetch a connection waits for when a document is not kept.
// Made once at start-up from the options. Where the program is built
// without the fetcher (the fully static emblem, which hands the service to
// its twin), making one with an endpoint option given is a usage error.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "endpoint_entry.hpp"
#include "serve_options.hpp"

namespace emblem::serve {

class EndpointService : public EndpointLookup {
 public:
  using Done = std::function<void(std::shared_ptr<const EndpointEntry>)>;

  // Fetches `url` (which refusal() let through), or joins its fetch under
  // way, and calls `done` on `executor` with the new entry; within the
  // fetch timeout, failures included.
  virtual void fetch(const std::string& url, boost::asio::any_io_executor executor, Done done) = 0;
  // The most a fetch takes.
  virtual std::chrono::milliseconds timeout() const noexcept = 0;
  // Fetches under way at most at once: a socket each.
  virtual std::size_t mostFetches() const noexcept = 0;
  // Forgets the requests still waiting for a fetch, without answering
  // them: the server calls it once its event loops have stopped, while
  // they still exist, since what a waiter holds belongs to them.
  virtual void dropWaiting() = 0;
};

// The service `options` ask for: null when they name no allowed host and
// no folder. Raises UsageError for an allow entry that is not one, a
// folder or a certificate file that cannot be read, and where this program
// cannot fetch.
std::unique_ptr<EndpointService> makeEndpointService(const ServeOptions& options);

}  // namespace emblem::serve
