// The endpoint service over the fetcher, its cache and the folder: the
// options checked once at start-up, then the lookups the answers make.
#include "endpoint_service.hpp"

#include <stdexcept>

#include "endpoint_cache.hpp"
#include "endpoint_fetch.hpp"
#include "endpoint_folder.hpp"
#include "request.hpp"

namespace emblem::serve {
namespace {

// The documents kept from fetches, texts and bookkeeping: ten thousand
// documents of a few hundred bytes fit several times over.
constexpr std::size_t kDocumentBudget = 16 * 1024 * 1024;

FetchPolicy policyOf(const ServeOptions& options) {
  FetchPolicy policy;
  for (const std::string& text : options.endpointAllow) {
    const std::optional<AllowedHost> entry = parseAllowedHost(text);
    if (!entry)
      throw UsageError("invalid --endpoint-allow '" + text +
                       "': expected HOST or HOST:PORT, *.DOMAIN for its subdomains, [V6]:PORT for an IPv6 address");
    policy.allowed.push_back(*entry);
  }
  policy.timeout = options.endpointTimeout;
  policy.maxBodyBytes = options.endpointMaxBytes;
  policy.caFile = options.endpointCa;
  return policy;
}

EndpointTimes timesOf(const ServeOptions& options) {
  EndpointTimes times;
  times.least = std::chrono::seconds(options.maxAgeSeconds);
  return times;
}

class Documents final : public EndpointService {
 public:
  // The fetcher raises runtime_error when the certificates cannot be
  // loaded; the folder when it cannot be opened.
  explicit Documents(const ServeOptions& options) try
      : fetcher_(policyOf(options)), cache_(fetcher_, timesOf(options), kDocumentBudget) {
    if (options.endpointDir)
      folder_ = std::make_unique<EndpointFolder>(*options.endpointDir, timesOf(options), options.endpointMaxBytes);
  } catch (const std::runtime_error& e) {
    throw UsageError(e.what());
  }

  std::optional<Refusal> refusal(std::string_view url) const override {
    const FetchPolicy& policy = fetcher_.policy();
    if (policy.allowed.empty()) return Refusal{403, "no host allowed"};
    const std::optional<FetchUrl> parsed = parseFetchUrl(url);
    if (!parsed) return Refusal{400, "invalid URL"};
    if (allowedEntry(policy.allowed, *parsed) == nullptr) return Refusal{403, "host not allowed"};
    return std::nullopt;
  }

  std::shared_ptr<const EndpointEntry> kept(const std::string& url) override { return cache_.fresh(url); }

  std::shared_ptr<const EndpointEntry> named(std::string_view name) override {
    return folder_ ? folder_->read(name) : nullptr;
  }

  Counts counts() const noexcept override {
    const EndpointCache::Counts c = cache_.counts();
    return {c.fetches, c.failures};
  }

  void fetch(const std::string& url, boost::asio::any_io_executor executor, Done done) override {
    cache_.fetch(url, std::move(executor), std::move(done));
  }

  std::chrono::milliseconds timeout() const noexcept override { return fetcher_.policy().timeout; }
  std::size_t mostFetches() const noexcept override { return fetcher_.policy().maxInFlight; }
  void dropWaiting() override { cache_.dropWaiters(); }

 private:
  Fetcher fetcher_;
  EndpointCache cache_;
  std::unique_ptr<EndpointFolder> folder_;
};

}  // namespace

std::unique_ptr<EndpointService> makeEndpointService(const ServeOptions& options) {
  if (options.endpointAllow.empty() && !options.endpointDir) return nullptr;
  return std::make_unique<Documents>(options);
}

}  // namespace emblem::serve
