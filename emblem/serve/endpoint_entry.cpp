// Reading a fetched or folder body into the entry the service keeps.
#include "endpoint_entry.hpp"

#include "document_request.hpp"

#include <algorithm>
#include <utility>

namespace emblem::serve {

std::shared_ptr<const EndpointEntry> entryFor(const FetchOutcome& outcome, const EndpointTimes& times,
                                              EndpointClock::time_point now) {
  auto entry = std::make_shared<EndpointEntry>();
  std::chrono::seconds keep = times.failure;
  if (outcome.problem.empty()) {
    DocumentReading reading = readEndpointDocument(outcome.body);
    // A value the badge cannot take is the document's problem, said where
    // it stands, and kept no longer than a failed fetch.
    if (reading.document) {
      if (auto unusable = unusableValue(reading, requestOf(*reading.document), {})) {
        reading.problem = std::move(*unusable);
        reading.document.reset();
      }
    }
    if (reading.document) {
      entry->document = std::move(reading.document);
      keep = std::chrono::seconds(entry->document->cacheSeconds.value_or(0));
      keep = std::clamp(keep, times.least, std::max(times.least, times.most));
    } else {
      entry->problem = (reading.problem.field.empty() ? "invalid json: " : "invalid document: ") +
                       describe(reading.problem);
    }
  } else {
    entry->problem = outcome.problem;
  }
  entry->expires = now + keep;
  entry->maxAgeSeconds = static_cast<int>(keep.count());
  return entry;
}

}  // namespace emblem::serve
