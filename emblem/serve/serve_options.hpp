// `emblem serve`'s command line: its options as one table, read through
// the same CLI11 set-up, suggestions and help form as `emblem`'s own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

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
  // Endpoint badges: /endpoint?url= only for the hosts allowed here
  // (HOST[:PORT] as given, checked when the service starts), /endpoint/NAME
  // only with a folder.
  std::vector<std::string> endpointAllow{};
  std::optional<std::string> endpointDir{};
  std::chrono::milliseconds endpointTimeout{3000};  // a whole fetch, redirects included
  std::size_t endpointMaxBytes = 64 * 1024;         // a document's body
  std::optional<std::string> endpointCa{};          // trusted besides the system's certificates
};

// The options of `serve`, added to a CLI11 app that stands for `emblem
// serve`; each is read as text and checked once the parameters are parsed.
// The app must outlive this object, which must not move.
class ServeCommand {
 public:
  explicit ServeCommand(CLI::App& app);
  ServeCommand(const ServeCommand&) = delete;
  ServeCommand& operator=(const ServeCommand&) = delete;

  // The options as given, the defaults for the others. Raises UsageError
  // saying which option is wrong and what it accepts.
  ServeOptions options() const;

 private:
  std::vector<std::string> texts_;  // one per option, in the tables' order
  std::vector<CLI::Option*> given_;
  std::vector<std::string> allowed_;  // every --endpoint-allow
};

}  // namespace emblem::serve
