// The endpoint service where the program is built without the fetcher:
// the fully static emblem, which hands `emblem serve` to its twin and
// serves itself only when the twin is missing.
#include "endpoint_service.hpp"
#include "request.hpp"

namespace emblem::serve {

std::unique_ptr<EndpointService> makeEndpointService(const ServeOptions& options) {
  if (options.endpointAllow.empty() && !options.endpointDir) return nullptr;
  throw UsageError("endpoint badges need emblem_dynamic, which this installation lacks");
}

}  // namespace emblem::serve
