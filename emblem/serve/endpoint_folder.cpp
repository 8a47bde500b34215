// One fstatat a second per document finds whether the file changed; only
// then is it opened and read. What a missing name gives is not kept, so requests for
// made-up names cannot grow the memory.
#include "endpoint_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace emblem::serve {
namespace {

// Documents kept at once; past it the record starts over.
constexpr std::size_t kMaxKnown = 10000;

// Goes through entryFor so that a problem found in the folder expires after times.failure, like a
// failed fetch.
std::shared_ptr<const EndpointEntry> problemEntry(std::string problem, const EndpointTimes& times) {
  FetchOutcome outcome;
  outcome.problem = std::move(problem);
  return entryFor(outcome, times, EndpointClock::now());
}

std::shared_ptr<const EndpointEntry> missingEntry(const EndpointTimes& times) {
  // Entries are shared as const, so the flag is set on a copy before anyone else can see it.
  auto entry = std::make_shared<EndpointEntry>(*problemEntry("no such document", times));
  entry->missing = true;
  return entry;
}

}  // namespace

EndpointFolder::EndpointFolder(const std::string& dir, EndpointTimes times, std::size_t maxBytes,
                               EndpointClock::duration lookAgain)
    : dir_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      times_(times),
      maxBytes_(maxBytes),
      lookAgain_(lookAgain) {
  // The directory stays open as a descriptor and each lookup is made relative to it, so renaming
  // the folder later does not redirect them.
  if (dir_ < 0) throw std::runtime_error("cannot open --endpoint-dir `" + dir + "`: " + std::strerror(errno));
}

EndpointFolder::~EndpointFolder() { ::close(dir_); }

// Answers from the record when the last look is recent, else compares the file's metadata, and
// reads the file only when that differs. The mutex is released around the file calls and the
// parsing, so a slow disk does not hold up other names; two threads may read the same document at
// once, and the later one's record stays.
std::shared_ptr<const EndpointEntry> EndpointFolder::read(std::string_view name) {
  const auto now = EndpointClock::now();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = known_.find(name);
    if (it != known_.end() && now - it->second.looked < lookAgain_) return it->second.entry;
  }
  const std::string file = std::string(name) + ".json";
  struct stat st {};
  // A symbolic link is reported as itself, not as its target, and so fails the regular file test
  // below.
  if (::fstatat(dir_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = known_.find(name); it != known_.end()) known_.erase(it);
    return missingEntry(times_);
  }
  if (!S_ISREG(st.st_mode)) return problemEntry("not a regular file", times_);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = known_.find(name);
    // Device and inode are compared too, so a file renamed into place is noticed even with the
    // same size and time.
    if (it != known_.end() && it->second.seconds == st.st_mtim.tv_sec &&
        it->second.nanoseconds == st.st_mtim.tv_nsec && it->second.size == st.st_size &&
        it->second.device == st.st_dev && it->second.inode == st.st_ino) {
      it->second.looked = now;
      return it->second.entry;
    }
  }

  // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO swapped in after the
  // fstatat is refused or cannot stall the worker.
  const int fd = ::openat(dir_, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return missingEntry(times_);
  // Asked of the open descriptor, since the name may have come to mean another file after the
  // fstatat.
  struct stat opened {};
  FetchOutcome outcome;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    outcome.problem = "not a regular file";
  } else if (static_cast<unsigned long long>(opened.st_size) > maxBytes_) {
    outcome.problem = "document too large";
  } else {
    // One byte over the limit shows a file that grew after the fstat: with a limit of 100, reading
    // 101 bytes means too large and 100 is still fine.
    outcome.body.resize(maxBytes_ + 1);
    std::size_t got = 0;
    while (got < outcome.body.size()) {
      const ssize_t n = ::read(fd, outcome.body.data() + got, outcome.body.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0) outcome.problem = "cannot read the document";
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    // Cuts off the unread zero bytes, which would otherwise be parsed as part of the document.
    outcome.body.resize(got);
    if (got > maxBytes_) outcome.problem = "document too large";
  }
  ::close(fd);
  const std::shared_ptr<const EndpointEntry> entry = entryFor(outcome, times_, EndpointClock::now());

  const std::lock_guard<std::mutex> lock(mutex_);
  // Cleared before the reference below is taken, which would otherwise dangle. Entries already
  // handed out live on through their shared_ptr.
  if (known_.size() >= kMaxKnown) known_.clear();
  Known& k = known_[std::string(name)];
  // Records the metadata from `opened`, which belongs to the bytes read, not the earlier `st`.
  // Problems are recorded as well, so a broken document is not read again until it changes.
  k = {opened.st_mtim.tv_sec, opened.st_mtim.tv_nsec, opened.st_size, opened.st_dev, opened.st_ino, entry, now};
  return entry;
}

}  // namespace emblem::serve
