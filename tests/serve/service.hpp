// The real `emblem serve` for the tests: started on an ephemeral loopback
// port, talked to with curl and with raw sockets, stopped with a signal.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "files.hpp"

namespace servetest {

using namespace std::chrono_literals;

// The open-file limits a service starts with; unset ones are inherited.
struct OpenFileLimits {
  std::optional<std::uint64_t> soft{}, hard{};
};

// `emblem serve --listen 127.0.0.1:0 ARGS...`, its access log in a file.
class Service {
 public:
  explicit Service(const std::vector<std::string>& args = {}, OpenFileLimits limits = {});
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  int port() const noexcept { return port_; }
  std::string url(const std::string& target) const;
  // Sends `signal`, waits up to `limit` for the exit, returns the exit
  // status (128 + signal when killed, -1 when it did not end in time).
  int stop(int signal, std::chrono::milliseconds limit = 5000ms);
  // Whether the process has ended within `limit`, and its status then.
  bool exited(std::chrono::milliseconds limit, int& status);
  std::string accessLog() const;
  // The first line it wrote on standard error ("... listening on ...").
  const std::string& startLine() const noexcept { return startLine_; }
  pid_t pid() const noexcept { return pid_; }

 private:
  testsupport::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string startLine_;
};

struct Response {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& lowerName) const;
};

// curl with `args` (the URL among them); the response as curl saw it:
// headers of the last response and the body.
Response curl(const std::vector<std::string>& args);

// A plain TCP connection to the service.
class RawClient {
 public:
  explicit RawClient(int port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // False when the peer has closed or reset the connection.
  bool send(const std::string& bytes);
  // Everything until the peer closes or `limit` passes.
  std::string readAll(std::chrono::milliseconds limit = 3000ms);
  // Reads until `count` whole responses have arrived (bodies by
  // Content-Length; `heads[i]` true for an answer to HEAD) or `limit`.
  std::vector<Response> readResponses(std::size_t count, const std::vector<bool>& heads = {},
                                      std::chrono::milliseconds limit = 3000ms);
  // Whether the peer closed the connection within `limit`.
  bool closedWithin(std::chrono::milliseconds limit);

 private:
  enum class Got { bytes, nothing, closed };
  // Waits until `deadline` for bytes and keeps them in pending_.
  Got receive(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  std::string pending_;  // received, not yet taken
};

// Parses as many whole responses from `bytes` as it holds, removing them.
std::vector<Response> parseResponses(std::string& bytes, std::size_t most, const std::vector<bool>& heads);

}  // namespace servetest
