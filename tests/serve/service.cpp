// Process and socket plumbing for the service tests. Every wait is bounded.
#include "service.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "run_program.hpp"

namespace servetest {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until the deadline, held at 0 once it has passed: poll takes a negative timeout as
// "wait for ever". At 0 poll still reports data that is already there.
int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Changes ASCII letters alone, whatever the locale: 'H' (0x48) becomes 'h' (0x68), and '-' stays.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  return s;
}

}  // namespace

// Forks, executes the program in the child and returns once the child has named its port, so a
// test can connect straight away. Throws when no such line comes.
Service::Service(const std::vector<std::string>& args, OpenFileLimits limits) {
  int errPipe[2];
  if (::pipe(errPipe) != 0) throw std::runtime_error("pipe");
  const std::string logPath = dir_.file("access.log");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // Set in the child, so the test process keeps its own limits. The current values are read
    // first, and a half that is not given stays as inherited.
    if (limits.soft || limits.hard) {
      rlimit l{};
      ::getrlimit(RLIMIT_NOFILE, &l);
      if (limits.hard) l.rlim_max = static_cast<rlim_t>(*limits.hard);
      if (limits.soft) l.rlim_cur = static_cast<rlim_t>(*limits.soft);
      // Ending here closes the child's end of the pipe; the parent then reads end of file and
      // reports a failed start instead of waiting out the deadline.
      if (::setrlimit(RLIMIT_NOFILE, &l) != 0) ::_exit(126);
    }
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(errPipe[0]);
    // Port 0 lets the kernel pick a free port. The caller's arguments come after these, so
    // {"--threads", "1"} replaces the 2.
    std::vector<std::string> all = {EMBLEM, "serve", "--listen", "127.0.0.1:0", "--threads", "2"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must not change from here on; execv needs
    // the closing null.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(EMBLEM, argv.data());
    ::_exit(127);
  }
  ::close(errPipe[1]);
  // The first line on standard error names the bound address.
  std::string err;
  const auto deadline = Clock::now() + 10s;
  // One read may bring part of a line, so reading goes on until a newline, end of file or the
  // deadline.
  while (err.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{errPipe[0], POLLIN, 0};
    if (::poll(&p, 1, msLeft(deadline)) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(errPipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    err.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(errPipe[0]);
  const std::string marker = "listening on 127.0.0.1:";
  const std::size_t at = err.find(marker);
  // A constructor that throws gets no destructor call, so the child is killed and reaped here.
  if (at == std::string::npos) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("emblem serve did not start: " + err);
  }
  // stoi stops at the first character that is not a digit, so the rest of the line does no harm.
  port_ = std::stoi(err.substr(at + marker.size()));
  startLine_ = err.substr(0, err.find('\n'));
}

// pid_ is positive only while the child is unreaped; after that the number may belong to another
// process and must not be signalled.
Service::~Service() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// `target` follows the port directly, so it has to start with a slash.
std::string Service::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

bool Service::exited(std::chrono::milliseconds limit, int& status) {
  // Already reaped: `status` is left as the caller set it, so a second stop() returns -1.
  if (pid_ <= 0) return true;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int raw = 0;
    // WNOHANG returns 0 while the child runs. The check comes before the deadline test, so even a
    // limit of 0 gets one look.
    const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      // An exit code is passed on as it is; death by SIGKILL (9) gives 137.
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

int Service::stop(int signal, std::chrono::milliseconds limit) {
  if (pid_ > 0) ::kill(pid_, signal);
  int status = -1;
  return exited(limit, status) ? status : -1;
}

std::string Service::accessLog() const { return testsupport::readFile(dir_.file("access.log")); }

// The lookup is exact, so the name must be given in lower case. An absent field gives an empty
// string, which tests use to show absence.
std::string Response::header(const std::string& lowerName) const {
  const auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

// `heads` counts from the first response of this call. An incomplete response stays in `bytes`
// untouched, to be parsed again when more has arrived.
std::vector<Response> parseResponses(std::string& bytes, std::size_t most, const std::vector<bool>& heads) {
  std::vector<Response> out;
  while (out.size() < most) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) break;
    Response r;
    std::size_t line = bytes.find("\r\n");
    const std::string statusLine = bytes.substr(0, line);
    // "HTTP/1.1 200" is the shortest usable line: the code is the three characters from index 9.
    if (statusLine.size() < 12) break;
    r.status = std::stoi(statusLine.substr(9, 3));
    // `line` is the CRLF before the next field. The last field's own CRLF is at `end`, which stops
    // the loop.
    while (line < end) {
      const std::size_t next = bytes.find("\r\n", line + 2);
      const std::string field = bytes.substr(line + 2, next - line - 2);
      const std::size_t colon = field.find(':');
      if (colon != std::string::npos) {
        std::string value = field.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        r.headers[lower(field.substr(0, colon))] = value;
      }
      line = next;
    }
    const bool isHead = out.size() < heads.size() && heads[out.size()];
    std::size_t length = 0;
    // An answer to HEAD and a 304 may state the length of a body that is not sent; counting it
    // would swallow the start of the next response.
    if (!isHead && r.status != 304 && r.headers.count("content-length")) {
      length = std::stoul(r.headers["content-length"]);
    }
    if (bytes.size() < end + 4 + length) break;
    r.body = bytes.substr(end + 4, length);
    bytes.erase(0, end + 4 + length);
    out.push_back(std::move(r));
  }
  return out;
}

// An HTTP error status is returned like any other; an exception means that curl itself failed, for
// example by reaching its 10 seconds.
Response curl(const std::vector<std::string>& args) {
  testsupport::TempDir dir;
  std::vector<std::string> all = {"--silent",      "--show-error",      "--max-time", "10",
                                  "--dump-header", dir.file("headers"), "--output",   dir.file("body")};
  all.insert(all.end(), args.begin(), args.end());
  const testsupport::RunResult run = testsupport::runProgram(CURL, all, dir.path());
  if (run.status != 0) throw std::runtime_error("curl failed: " + run.err);
  std::string head = testsupport::readFile(dir.file("headers"));
  // With several responses (redirects are not followed; a 100 never comes)
  // the last block is the answer.
  const std::size_t last = head.rfind("HTTP/1.1 ");
  head = head.substr(last == std::string::npos ? 0 : last);
  // Parsed as an answer to HEAD, because the dumped head may state a length while the body is in
  // another file.
  std::vector<Response> parsed = parseResponses(head, 1, {true});
  if (parsed.empty()) throw std::runtime_error("curl gave no response head");
  Response r = std::move(parsed.front());
  r.body = testsupport::exists(dir.file("body")) ? testsupport::readFile(dir.file("body")) : std::string();
  return r;
}

RawClient::RawClient(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
  }
  // Small writes go out at once instead of waiting for earlier ones to be acknowledged, which the
  // byte-by-byte tests need.
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The kernel may take part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer an
    // error here instead of a SIGPIPE that would end the test program.
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

RawClient::Got RawClient::receive(std::chrono::steady_clock::time_point deadline) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, msLeft(deadline)) <= 0) return Got::nothing;
  char buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  // Zero is an orderly close and a negative result an error such as a reset; both count as closed.
  if (n <= 0) return Got::closed;
  pending_.append(buffer, static_cast<std::size_t>(n));
  return Got::bytes;
}

std::string RawClient::readAll(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (receive(deadline) == Got::bytes) {
  }
  // Hands over what has arrived, also after a timeout, and leaves the buffer empty.
  return std::exchange(pending_, std::string());
}

std::vector<Response> RawClient::readResponses(std::size_t count, const std::vector<bool>& heads,
                                               std::chrono::milliseconds limit) {
  std::vector<Response> out;
  const auto deadline = Clock::now() + limit;
  std::vector<bool> remainingHeads = heads;
  for (;;) {
    // Parsing comes before waiting, since an earlier read may have brought these responses
    // already. Surplus bytes stay in pending_ for the next call.
    std::vector<Response> got = parseResponses(pending_, count - out.size(), remainingHeads);
    // Drops the flags of the responses just taken: after four of {f, f, f, f, f, t}, {f, t} is
    // left for the next parse.
    remainingHeads.erase(
        remainingHeads.begin(),
        remainingHeads.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), remainingHeads.size())));
    for (Response& r : got) out.push_back(std::move(r));
    // May return fewer than `count` after a close or timeout, so callers check the size first.
    if (out.size() >= count || receive(deadline) != Got::bytes) return out;
  }
}

// Bytes that arrive meanwhile do not count as a close; they are kept, and a later readAll() or
// readResponses() still sees them.
bool RawClient::closedWithin(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const Got got = receive(deadline);
    if (got != Got::bytes) return got == Got::closed;
  }
}

}  // namespace servetest
