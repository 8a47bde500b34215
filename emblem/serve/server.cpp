// Connections on Boost.Asio: one io_context per worker thread, each
// connection living on one of them, so that a connection's state needs no
// lock. A connection reads, answers every complete request in its buffer in
// order (pipelining), writes the answers in one go, and reads again.
//
// One deadline per connection, moved rather than re-armed on every request:
// a new connection, and a later request's first byte, start the header-read
// timeout, which later bytes do not extend (a client dripping one byte a
// second is dropped when it runs out); between requests and while an answer
// is being written the idle timeout applies.
//
// Draining answers every request whose head had arrived when the signal
// came, in the connections' buffers, in the kernel's, and in connections
// still waiting to be accepted; the last answer on each says
// "Connection: close".
//
// An endpoint badge whose document is not kept pauses its connection: the
// request stays unanswered at the front of the buffer, nothing behind it
// is read or answered, and the fetch's completion is posted back to the
// connection's own thread, which then answers in order and carries on. No
// worker thread ever waits for the network.
#include "server.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "endpoint_service.hpp"
#include "printable.hpp"

namespace emblem::serve {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

// Requests answered before their answers are written: bounds the memory a
// client can make us hold by pipelining without reading.
constexpr int kBatch = 64;
constexpr std::size_t kFirstBuffer = 4096;
constexpr std::size_t kKeptOutputBytes = 256 * 1024;
constexpr std::size_t kReadRoom = 2048;
// Time a closing connection is given to read the last answer before the
// socket is closed on it.
constexpr auto kLinger = std::chrono::seconds(1);
constexpr std::size_t kMaxLoggedPath = 200;
// A fetch ends by its own deadline; a connection waiting for one gives up
// this much later all the same, so that no request waits unbounded.
constexpr auto kFetchMargin = std::chrono::milliseconds(500);
// While draining, a request still waiting for its document is answered
// with an error this long before the drain time runs out, at most.
constexpr auto kDrainAnswerRoom = std::chrono::milliseconds(250);

// Date texts, computed once a second per worker.
class Dates {
 public:
  void refresh() {
    const std::time_t now = std::time(nullptr);
    if (now == second_) return;
    second_ = now;
    std::tm t{};
    ::gmtime_r(&now, &t);
    http_.assign(buffer_, std::strftime(buffer_, sizeof buffer_, "%a, %d %b %Y %H:%M:%S GMT", &t));
    iso_.assign(buffer_, std::strftime(buffer_, sizeof buffer_, "%Y-%m-%dT%H:%M:%SZ", &t));
  }
  std::string_view http() const noexcept { return http_; }
  std::string_view iso() const noexcept { return iso_; }

 private:
  std::time_t second_ = -1;
  char buffer_[64]{};
  std::string http_, iso_;
};

void writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed log stream must not stop the service
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class Connection;

struct Shared {
  const ServeOptions& options;
  const ServiceConfig& config;
  Metrics& metrics;
  EndpointService* endpoints;  // null: endpoint badges are off
  std::atomic<bool> draining{false};
  // Set before draining is, and read only after it.
  Clock::time_point drainUntil{};
  std::mutex logMutex;  // whole batches of lines, never interleaved
};

struct Worker {
  explicit Worker(Shared& s, MetricsShard& m) : shared(s), shard(m), cache(s.options.cacheKiB * 1024) {}
  asio::io_context context{1};
  Shared& shared;
  MetricsShard& shard;
  BadgeCache cache;
  Dates dates;
  std::string log;
  std::unordered_set<Connection*> connections;  // only touched on this worker's thread

  void flushLog() {
    if (log.empty()) return;
    {
      const std::lock_guard<std::mutex> lock(shared.logMutex);
      writeAll(STDOUT_FILENO, log);
    }
    log.clear();
  }
};

// The path as a log can show it: no query (it may carry what a user did
// not mean to publish), no control bytes, bounded.
void appendLoggedPath(std::string& log, std::string_view target) {
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  appendPrintable(log, path.substr(0, kMaxLoggedPath), Shown::inLogField);
  if (path.size() > kMaxLoggedPath) log += "...";
  if (question != std::string_view::npos) log += "?...";
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, Worker& worker)
      : socket_(std::move(socket)), timer_(worker.context), worker_(worker), shared_(worker.shared) {}

  void start() {
    worker_.connections.insert(this);
    error_code ec;
    socket_.set_option(tcp::no_delay(true), ec);
    const auto peer = socket_.remote_endpoint(ec);
    peer_ = ec ? std::string("-") : peer.address().to_string();
    buffer_.reset(new char[kFirstBuffer]);
    capacity_ = kFirstBuffer;
    // A client that connects and says nothing, or only part of a head, is
    // held for the header timeout from here, not for the idle one.
    setDeadline(Clock::now() + shared_.options.headerTimeout);
    // Accepted after the drain walked this worker's connections: it ends
    // now unless a request of it has arrived.
    if (shared_.draining.load(std::memory_order_relaxed) && !bytesWaiting()) {
      finish();
      return;
    }
    read();
  }

  // Draining: one with a request under way ends after its answer. An idle
  // one has a read pending, which may have taken bytes from the kernel
  // already without having told us: it is cancelled, and its completion
  // (bytes, or none) decides.
  void drain() {
    if (waiting_) giveUpBy(drainGiveUp());
    if (writing_ || begin_ != end_ || lingering_ || closed_) return;
    error_code ec;
    socket_.cancel(ec);
    if (ec) stopSending();
  }

 private:
  void read() {
    if (begin_ == end_) begin_ = end_ = 0;
    if (capacity_ - end_ < kReadRoom && begin_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (capacity_ - end_ < kReadRoom) {
      // The head reader rejects any head before it needs this much.
      const std::size_t bigger = std::min(capacity_ * 2, kMaxHeadBytes + kReadRoom);
      std::unique_ptr<char[]> grown(new char[bigger]);
      std::memcpy(grown.get(), buffer_.get(), end_);
      buffer_ = std::move(grown);
      capacity_ = bigger;
    }
    socket_.async_read_some(
        asio::buffer(buffer_.get() + end_, capacity_ - end_),
        [self = shared_from_this()](error_code ec, std::size_t n) { self->onRead(ec, n); });
  }

  void onRead(error_code ec, std::size_t n) {
    if (closed_) return;
    if (ec == asio::error::operation_aborted && !lingering_) {
      // Cancelled by the drain with nothing read: what the kernel holds
      // now had arrived before the signal.
      if (bytesWaiting()) {
        read();
      } else {
        finish();
      }
      return;
    }
    if (ec) {
      close();
      return;
    }
    if (lingering_) {
      discard();
      return;
    }
    // A later request's first byte starts its header timeout; the first
    // request's started with the connection.
    if (begin_ == end_ && n > 0 && answered_) setDeadline(Clock::now() + shared_.options.headerTimeout);
    end_ += n;
    process();
  }

  // Bytes the kernel holds for us that no read has taken yet.
  bool bytesWaiting() {
    error_code ec;
    const std::size_t n = socket_.available(ec);
    return !ec && n > 0;
  }

  // While draining, whether the answer to the head just read is the last
  // this connection gives: nothing else, complete or begun, is buffered.
  bool lastWhileDraining(std::size_t consumed) { return begin_ + consumed == end_ && !bytesWaiting(); }

  void process() {
    Worker& w = worker_;
    w.dates.refresh();
    bool answeredAny = false;
    for (int handled = 0; handled < kBatch && !closing_ && begin_ < end_; ++handled) {
      const HeadParse parse = parseHead(std::string_view(buffer_.get() + begin_, end_ - begin_));
      if (parse.status == HeadStatus::incomplete) break;
      const auto started = fetched_ ? waitStarted_ : Clock::now();
      Answer a;
      if (parse.status == HeadStatus::complete) {
        const RequestHead& head = parse.head;
        closing_ = !head.keepAlive || head.announcesBody ||
                   (shared_.draining.load(std::memory_order_relaxed) && lastWhileDraining(parse.consumed));
        BadgeCache* const cache = shared_.options.cacheKiB != 0 ? &w.cache : nullptr;
        if (fetched_) {
          a = answerFetched(head, closing_, shared_.config, w.dates.http(), out_, std::exchange(fetched_, nullptr),
                            cache);
        } else {
          a = answer(head, closing_, shared_.config, w.dates.http(), out_, cache);
        }
        if (a.fetch) {
          // Answered when the document is here; decided again then.
          closing_ = false;
          wait(*a.fetch, started);
          break;
        }
        if (a.endpointHit) w.shard.endpointHit();
      } else {
        closing_ = true;
        a = answerUnreadable(parse, w.dates.http(), out_);
      }
      const auto took = Clock::now() - started;
      w.shard.record(a.route, a.status, std::chrono::duration_cast<std::chrono::nanoseconds>(took));
      if (shared_.options.accessLog) logLine(parse, a, took);
      // The views into the buffer are dead from here on.
      begin_ = closing_ ? end_ : begin_ + parse.consumed;
      answeredAny = true;
    }
    if (answeredAny) answered_ = true;
    w.flushLog();
    if (waiting_) {
      // What came before goes out meanwhile; nothing more is read.
      if (!out_.empty()) write();
      return;
    }
    if (begin_ == end_ && capacity_ > kFirstBuffer) shrinkBuffer();
    if (answeredAny && begin_ < end_) setDeadline(Clock::now() + shared_.options.headerTimeout);
    if (!out_.empty()) {
      write();
    } else if (closing_) {
      finish();
    } else {
      if (begin_ == end_) setDeadline(Clock::now() + shared_.options.idleTimeout);
      read();
    }
  }

  // A buffer grown for a large head goes back to its first size once that
  // head is answered, so that an idle connection holds little.
  void shrinkBuffer() {
    buffer_.reset(new char[kFirstBuffer]);
    capacity_ = kFirstBuffer;
    begin_ = end_ = 0;
  }

  void logLine(const HeadParse& parse, const Answer& a, Clock::duration took) {
    std::string& log = worker_.log;
    log += worker_.dates.iso();
    log += ' ';
    log += peer_;
    log += " \"";
    if (parse.status == HeadStatus::complete) {
      log += parse.head.method;
      log += ' ';
      appendLoggedPath(log, parse.head.target);
    } else {
      log += '-';
    }
    log += "\" ";
    log += std::to_string(a.status);
    log += ' ';
    log += std::to_string(a.bodyBytes);
    log += ' ';
    log += std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    log += "us\n";
  }

  void write() {
    writing_ = true;
    setDeadline(Clock::now() + shared_.options.idleTimeout);
    asio::async_write(socket_, asio::buffer(out_),
                      [self = shared_from_this()](error_code ec, std::size_t) { self->onWrite(ec); });
  }

  void onWrite(error_code ec) {
    writing_ = false;
    if (closed_) return;
    out_.clear();
    // A batch of large answers (icon badges, say) must not stay held by an
    // idle connection.
    if (out_.capacity() > kKeptOutputBytes) std::string().swap(out_);
    if (ec) {
      close();
      return;
    }
    if (waiting_) return;  // the fetch's completion carries on
    if (closing_ || (shared_.draining.load(std::memory_order_relaxed) && begin_ == end_ && !bytesWaiting())) {
      finish();
      return;
    }
    if (begin_ < end_) {
      // More pipelined requests may be complete already.
      process();
      return;
    }
    setDeadline(Clock::now() + shared_.options.idleTimeout);
    read();
  }

  // Waits for the document of `url`, for at most the fetch's own time and
  // a margin, less while draining.
  void wait(const std::string& url, Clock::time_point started) {
    waiting_ = true;
    waitStarted_ = started;
    const std::uint64_t generation = ++waitGeneration_;
    const auto giveUpAt = Clock::now() + shared_.endpoints->timeout() + kFetchMargin;
    setDeadline(std::max(deadline_, giveUpAt + kFetchMargin));
    if (!giveUp_) giveUp_ = std::make_unique<asio::steady_timer>(worker_.context);
    giveUpAt_ = Clock::time_point::max();
    giveUpBy(shared_.draining.load(std::memory_order_relaxed) ? std::min(giveUpAt, drainGiveUp()) : giveUpAt);
    shared_.endpoints->fetch(url, socket_.get_executor(),
                             [self = shared_from_this(), generation](std::shared_ptr<const EndpointEntry> entry) {
                               self->onDocument(generation, std::move(entry));
                             });
  }

  Clock::time_point drainGiveUp() const {
    const auto room = std::min<Clock::duration>(kDrainAnswerRoom, shared_.options.drain / 4);
    return shared_.drainUntil - room;
  }

  // Moves the give-up time earlier, never later.
  void giveUpBy(Clock::time_point at) {
    if (at >= giveUpAt_) return;
    giveUpAt_ = at;
    const std::uint64_t generation = waitGeneration_;
    giveUp_->expires_at(at);
    giveUp_->async_wait([self = shared_from_this(), generation](error_code ec) {
      if (ec) return;
      auto entry = std::make_shared<EndpointEntry>();
      entry->problem =
          self->shared_.draining.load(std::memory_order_relaxed) ? "service stopping" : "timeout";
      self->onDocument(generation, std::move(entry));
    });
  }

  void onDocument(std::uint64_t generation, std::shared_ptr<const EndpointEntry> entry) {
    if (closed_ || !waiting_ || generation != waitGeneration_) return;
    waiting_ = false;
    giveUp_->cancel();
    fetched_ = std::move(entry);
    if (!writing_) process();  // else onWrite carries on
  }

  // Ends the connection after the last answer, when no read is pending:
  // stop sending, then read and drop what the client still sends for a
  // moment, so that closing with unread bytes does not reset the
  // connection before the answer arrives.
  void finish() {
    if (stopSending()) discard();
  }

  // False when the connection was ending already or has closed.
  bool stopSending() {
    if (closed_ || lingering_) return false;
    lingering_ = true;
    closing_ = true;
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    if (ec) {
      close();
      return false;
    }
    setDeadline(Clock::now() + kLinger);
    return true;
  }

  void discard() {
    begin_ = end_ = 0;
    read();
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    error_code ec;
    socket_.close(ec);
    timer_.cancel();
    if (giveUp_) giveUp_->cancel();
    worker_.connections.erase(this);
    shared_.metrics.connectionsOpen.fetch_sub(1, std::memory_order_relaxed);
  }

  void setDeadline(Clock::time_point at) {
    deadline_ = at;
    if (at < timerAt_) armTimer(at);
  }

  void armTimer(Clock::time_point at) {
    timerAt_ = at;
    const std::uint64_t generation = ++timerGeneration_;
    timer_.expires_at(at);
    timer_.async_wait([self = shared_from_this(), generation](error_code ec) {
      if (ec || self->closed_ || generation != self->timerGeneration_) return;
      self->timerAt_ = Clock::time_point::max();
      if (Clock::now() >= self->deadline_) {
        if (!self->lingering_)
          self->shared_.metrics.connectionsTimedOut.fetch_add(1, std::memory_order_relaxed);
        self->close();
      } else {
        self->armTimer(self->deadline_);
      }
    });
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  Worker& worker_;
  Shared& shared_;
  std::string peer_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0, begin_ = 0, end_ = 0;
  std::string out_;
  Clock::time_point deadline_{}, timerAt_ = Clock::time_point::max();
  std::uint64_t timerGeneration_ = 0;
  bool writing_ = false, closing_ = false, lingering_ = false, closed_ = false;
  bool answered_ = false;  // at least one request answered
  // An endpoint request waiting for its document, at begin_.
  bool waiting_ = false;
  std::uint64_t waitGeneration_ = 0;
  Clock::time_point waitStarted_{}, giveUpAt_ = Clock::time_point::max();
  std::unique_ptr<asio::steady_timer> giveUp_;  // made for the first wait
  std::shared_ptr<const EndpointEntry> fetched_;  // what the wait gave, for the head at begin_
};

class Server {
 public:
  Server(const ServeOptions& options, const ServiceConfig& config, Metrics& metrics, EndpointService* endpoints,
         unsigned threads)
      : shared_{options, config, metrics, endpoints, {}, {}, {}}, workers_(makeWorkers(shared_, metrics, threads)) {}

  // Binds and listens; an error message on failure.
  std::string listen() {
    error_code ec;
    const auto address = asio::ip::make_address(shared_.options.host, ec);
    if (ec) return "invalid address '" + shared_.options.host + "'";
    const tcp::endpoint endpoint(address, shared_.options.port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
      return "cannot listen on " + shared_.options.host + ":" + std::to_string(shared_.options.port) + ": " +
             ec.message();
    bound_ = acceptor_.local_endpoint(ec);
    return {};
  }

  std::string boundText() const {
    const std::string host = bound_.address().to_string();
    return (bound_.address().is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(bound_.port());
  }

  void run() {
    signals_.async_wait([this](error_code ec, int) {
      if (!ec) beginDrain();
    });
    accept();
    std::vector<std::thread> threads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& w : workers_) guards.push_back(asio::make_work_guard(w->context));
    // A failure on any worker stops them all and is raised again here, on
    // the frame's thread, so that it ends in the report, not in an abort.
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto runWorker = [&](Worker& w) {
      try {
        w.context.run();
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
        stopAll();
      }
    };
    try {
      for (std::size_t i = 1; i < workers_.size(); ++i)
        threads.emplace_back([&runWorker, &w = *workers_[i]] { runWorker(w); });
    } catch (...) {
      // No thread for another worker (a process limit): the ones started
      // stop before the failure leaves.
      stopAll();
      for (auto& t : threads) t.join();
      throw;
    }
    runWorker(*workers_[0]);
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  static std::vector<std::unique_ptr<Worker>> makeWorkers(Shared& shared, Metrics& metrics,
                                                          unsigned threads) {
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned i = 0; i < threads; ++i)
      workers.push_back(std::make_unique<Worker>(shared, metrics.shard(i)));
    return workers;
  }

  // The first worker also accepts, and watches for signals.
  Worker& home() { return *workers_[0]; }

  void accept() {
    Worker& target = *workers_[next_++ % workers_.size()];
    acceptor_.async_accept(target.context, [this, &target](error_code ec, tcp::socket socket) {
      if (!ec) {
        // Taken even when the drain has begun: its request may be in.
        admit(std::move(socket), target);
      } else if (ec == asio::error::operation_aborted) {
        return;
      }
      if (shared_.draining) return;
      if (ec) {
        // Out of descriptors after all (the open-file limit is shared with
        // icons being read): wait instead of spinning on the error.
        retry_.expires_after(std::chrono::milliseconds(50));
        retry_.async_wait([this](error_code) {
          if (!shared_.draining) accept();
        });
        return;
      }
      accept();
    });
  }

  // Runs on the home worker's thread, which accepts.
  void admit(tcp::socket socket, Worker& target) {
    Metrics& m = shared_.metrics;
    if (static_cast<std::size_t>(m.connectionsOpen.load(std::memory_order_relaxed)) >=
        shared_.options.maxConnections) {
      m.connectionsRejected.fetch_add(1, std::memory_order_relaxed);
      refuse(socket);
      return;
    }
    m.connectionsOpen.fetch_add(1, std::memory_order_relaxed);
    m.connectionsAccepted.fetch_add(1, std::memory_order_relaxed);
    asio::post(target.context, [s = std::move(socket), &target]() mutable {
      std::make_shared<Connection>(std::move(s), target)->start();
    });
  }

  // Over the limit: say so without waiting for the client, and close. The
  // answer is short enough for any empty socket buffer, so one write that
  // never blocks is enough.
  void refuse(tcp::socket& socket) {
    home().dates.refresh();
    busy_.clear();
    answerBusy(home().dates.http(), busy_);
    error_code ec;
    socket.non_blocking(true, ec);
    socket.write_some(asio::buffer(busy_), ec);
    socket.shutdown(tcp::socket::shutdown_send, ec);
    socket.close(ec);
  }

  void beginDrain() {
    shared_.drainUntil = Clock::now() + shared_.options.drain;
    shared_.draining = true;
    // Connections the kernel has completed but we have not accepted yet
    // may hold whole requests: take them before the listener closes, which
    // would reset them.
    error_code ec;
    acceptor_.non_blocking(true, ec);
    for (std::size_t taken = 0; !ec && taken < shared_.options.maxConnections; ++taken) {
      Worker& target = *workers_[next_++ % workers_.size()];
      tcp::socket socket = acceptor_.accept(target.context, ec);
      if (!ec) admit(std::move(socket), target);
    }
    acceptor_.close(ec);
    retry_.cancel();
    drainUntil_ = shared_.drainUntil;
    for (auto& w : workers_) {
      asio::post(w->context, [&worker = *w] {
        // drain() may close and so erase: walk a copy.
        const std::vector<Connection*> open(worker.connections.begin(), worker.connections.end());
        for (Connection* c : open) c->drain();
      });
    }
    // A second signal stops at once.
    signals_.async_wait([this](error_code e, int) {
      if (!e) stopAll();
    });
    watchDrain();
  }

  void watchDrain() {
    if (shared_.metrics.connectionsOpen.load() <= 0 || Clock::now() >= drainUntil_) {
      stopAll();
      return;
    }
    drainTimer_.expires_after(std::chrono::milliseconds(10));
    drainTimer_.async_wait([this](error_code ec) {
      if (!ec) watchDrain();
    });
  }

  void stopAll() {
    for (auto& w : workers_) w->context.stop();
  }

  Shared shared_;
  std::vector<std::unique_ptr<Worker>> workers_;
  tcp::acceptor acceptor_{home().context};
  asio::signal_set signals_{home().context, SIGINT, SIGTERM};
  asio::steady_timer retry_{home().context};
  asio::steady_timer drainTimer_{home().context};
  tcp::endpoint bound_;
  std::string busy_;  // the 503, written on the home thread
  std::size_t next_ = 0;
  Clock::time_point drainUntil_{};
};

// Descriptors the service holds besides its connections: standard input,
// output and error, the listener, the signal pipe, per worker an epoll
// instance, its wake-up and timer descriptors and an icon being read, and
// a margin for the accepts in flight.
constexpr std::uint64_t kFixedDescriptors = 3 + 1 + 2 + 8;
constexpr std::uint64_t kDescriptorsPerWorker = 4;

struct ConnectionRoom {
  std::size_t connections = 0;  // what --max-connections becomes
  std::uint64_t openFiles = 0;  // the soft open-file limit in force
};

// The kernel's ceiling for a raised hard limit, when the hard one is
// unlimited.
std::uint64_t kernelOpenFileCeiling() {
  std::ifstream in("/proc/sys/fs/nr_open");
  std::uint64_t n = 0;
  return in >> n && n > 0 ? n : 1024 * 1024;
}

// Raises the soft open-file limit as far as the hard one allows (the usual
// soft limit, 1024, is far below the connections asked for by default), and
// says how many connections fit in what it then allows, so that a client
// past the limit is answered 503 rather than left waiting for a descriptor.
ConnectionRoom roomForConnections(std::size_t wanted, unsigned threads, std::size_t fetches) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {wanted, 0};
  const std::uint64_t hard = limit.rlim_max == RLIM_INFINITY ? kernelOpenFileCeiling() : limit.rlim_max;
  const std::uint64_t reserve = kFixedDescriptors + kDescriptorsPerWorker * threads + fetches;
  const std::uint64_t enough = wanted + reserve;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= enough) return {wanted, enough};
  rlimit raised = limit;
  raised.rlim_cur = static_cast<rlim_t>(std::min(enough, hard));
  if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  const std::uint64_t soft = limit.rlim_cur;
  const std::uint64_t room = soft > reserve ? soft - reserve : 0;
  return {static_cast<std::size_t>(std::min<std::uint64_t>(wanted, room)), soft};
}

}  // namespace

int runServer(const ServeOptions& options, ServiceConfig config, EndpointService* endpoints) {
  // A log reader that went away must not end the service.
  ::signal(SIGPIPE, SIG_IGN);
  const unsigned threads = options.threads != 0 ? options.threads
                                                : std::max(1u, std::thread::hardware_concurrency());
  // Each fetch under way holds a socket of its own.
  const ConnectionRoom room =
      roomForConnections(options.maxConnections, threads, endpoints != nullptr ? endpoints->mostFetches() : 0);
  if (room.connections == 0) {
    std::fprintf(stderr, "emblem serve: the open-file limit (%llu) leaves no room for connections\n",
                 static_cast<unsigned long long>(room.openFiles));
    return 1;
  }
  ServeOptions effective = options;
  effective.maxConnections = room.connections;
  Metrics metrics(threads);
  config.metrics = &metrics;
  config.endpoints = endpoints;
  metrics.endpoints = endpoints;
  Server server(effective, config, metrics, endpoints, threads);
  // Gone before the server's event loops are, however the run ends.
  struct DropWaiting {
    EndpointService* endpoints;
    ~DropWaiting() {
      if (endpoints != nullptr) endpoints->dropWaiting();
    }
  } dropWaiting{endpoints};
  if (const std::string problem = server.listen(); !problem.empty()) {
    std::fprintf(stderr, "emblem serve: %s\n", problem.c_str());
    return 1;
  }
  std::string line = "emblem serve: listening on " + server.boundText() + ", up to " +
                     std::to_string(room.connections) + " connections";
  if (room.connections < options.maxConnections)
    line += " (not " + std::to_string(options.maxConnections) + ": the open-file limit is " +
            std::to_string(room.openFiles) + ")";
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  server.run();
  return 0;
}

}  // namespace emblem::serve
