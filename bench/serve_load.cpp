// An open-loop load generator for bench/serve_bench.sh: requests are sent on
// a fixed schedule, RATE per second in all, whether or not earlier answers
// have come back, and each latency is measured from the moment its request
// was due, so a stall shows up in the figures instead of slowing the load
// (wrk, closed-loop, cannot hold a rate). Keep-alive connections, one
// request in flight on each; a request due while all are busy waits and its
// wait counts.
//
//   serve_load PORT TARGET RATE SECONDS CONNECTIONS [HEADER_LINE]
//
// Prints one line: requests, achieved rate, p50/p90/p99/p99.9/max in µs.
// Loopback only; POSIX.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Conn {
  int fd = -1;
  bool busy = false;
  Clock::time_point due{};
  std::string in;
};

// Whether `in` holds a whole response; removes it.
bool takeResponse(std::string& in) {
  const std::size_t end = in.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::size_t length = 0;
  const std::size_t cl = in.find("Content-Length: ");
  if (cl != std::string::npos && cl < end && in.compare(9, 3, "304") != 0)
    length = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
  if (in.size() < end + 4 + length) return false;
  in.erase(0, end + 4 + length);
  return true;
}

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  return fd;
}

void run(int port, const std::string& request, double rate, double seconds, int connections,
         std::vector<double>& latenciesUs) {
  std::vector<Conn> conns(static_cast<std::size_t>(connections));
  for (Conn& c : conns) c.fd = connectTo(port);
  const auto start = Clock::now();
  const auto stop = start +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const auto interval = std::chrono::duration<double>(1.0 / rate);
  std::deque<Clock::time_point> waiting;  // due, no connection free yet
  std::uint64_t scheduled = 0;
  std::vector<pollfd> fds(conns.size());
  char buffer[65536];
  for (;;) {
    const auto now = Clock::now();
    if (now >= stop && waiting.empty()) break;
    while (now < stop) {
      const auto due = start +
                       std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(scheduled));
      if (due > now) break;
      waiting.push_back(due);
      ++scheduled;
    }
    for (Conn& c : conns) {
      if (waiting.empty()) break;
      if (c.busy) continue;
      c.busy = true;
      c.due = waiting.front();
      waiting.pop_front();
      if (::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(request.size())) {
        std::fprintf(stderr, "send failed\n");
        std::exit(1);
      }
    }
    for (std::size_t i = 0; i < conns.size(); ++i) fds[i] = {conns[i].fd, POLLIN, 0};
    const auto next = start +
                      std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(scheduled));
    const auto wait = std::max(Clock::duration::zero(),
                               std::min(next - Clock::now(), Clock::duration(std::chrono::milliseconds(1))));
    const timespec ts{0,
                      static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count())};
    if (::ppoll(fds.data(), fds.size(), waiting.empty() ? &ts : nullptr, nullptr) < 0) continue;
    for (std::size_t i = 0; i < conns.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      Conn& c = conns[i];
      const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        std::fprintf(stderr, "connection closed by the server\n");
        std::exit(1);
      }
      c.in.append(buffer, static_cast<std::size_t>(n));
      while (c.busy && takeResponse(c.in)) {
        c.busy = false;
        latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c.due).count());
      }
    }
    if (Clock::now() > stop + std::chrono::seconds(5)) break;  // answers that never come
  }
  for (Conn& c : conns) ::close(c.fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: serve_load PORT TARGET RATE SECONDS CONNECTIONS [HEADER_LINE]\n");
    return 2;
  }
  // The schedule is kept to the microsecond, not to the default 50 µs slack.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const int port = std::atoi(argv[1]);
  const double rate = std::atof(argv[3]), seconds = std::atof(argv[4]);
  const int connections = std::atoi(argv[5]);
  std::string request = std::string("GET ") + argv[2] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (argc > 6) request += std::string(argv[6]) + "\r\n";
  request += "\r\n";
  const int threads = std::max(1, std::min(4, connections));
  std::vector<std::vector<double>> each(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    const int mine = connections / threads + (t < connections % threads ? 1 : 0);
    workers.emplace_back([&, t, mine] {
      run(port, request, rate / threads, seconds, mine, each[static_cast<std::size_t>(t)]);
    });
  }
  for (auto& w : workers) w.join();
  std::vector<double> all;
  for (auto& e : each) all.insert(all.end(), e.begin(), e.end());
  if (all.empty()) return 1;
  std::sort(all.begin(), all.end());
  const auto at = [&](double q) {
    return all[std::min(all.size() - 1, static_cast<std::size_t>(q * static_cast<double>(all.size())))];
  };
  std::printf("requests %zu rate %.0f p50 %.1f p90 %.1f p99 %.1f p999 %.1f max %.1f\n", all.size(),
              static_cast<double>(all.size()) / seconds, at(0.5), at(0.9), at(0.99), at(0.999), all.back());
  return 0;
}
