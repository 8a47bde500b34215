// `emblem serve`'s command line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emblem::serve {

struct ServeOptions {
  std::string host = "127.0.0.1";  // numeric; IPv6 given as [::1]:PORT
  std::uint16_t port = 8080;       // 0: any free port, printed at start-up
  unsigned threads = 0;            // 0: one per core
  std::size_t maxConnections = 10000;
  int maxAgeSeconds = 300;
  std::optional<std::string> iconsDir{};
  std::chrono::milliseconds drain{10000};
  std::chrono::milliseconds headerTimeout{10000};  // from a request's first byte to its last header
  std::chrono::milliseconds idleTimeout{60000};    // between requests, and for a client to read an answer
  std::size_t cacheKiB = 1024;                     // drawn badges kept per worker thread; 0: none
  bool accessLog = true;
  bool help = false;
};

// Reads the arguments after "serve" (argv[0] is "serve"). Raises
// UsageError saying which option is wrong and what it accepts.
ServeOptions parseServeOptions(int argc, char** argv);

extern const std::string_view kServeUsage;

}  // namespace emblem::serve
