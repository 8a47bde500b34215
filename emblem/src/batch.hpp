// Batch rendering: one badge per line of JSON Lines, each stored in the
// file its "output" field names.
#pragma once

#include <cstddef>
#include <string>

namespace emblem {

struct BatchSummary {
  std::size_t written = 0;
  std::size_t failed = 0;
};

// Renders and stores every badge of the JSON Lines file `source` ("-":
// standard input). A bad line (invalid JSON, an unknown or wrong field, a
// failing render or write) is reported on standard error with its line
// number and the run goes on; blank lines are skipped. Ends with the summary
// line on standard error. Raises IOError, naming the file, when the input
// cannot be read.
BatchSummary runBatch(const std::string& source);

}  // namespace emblem
