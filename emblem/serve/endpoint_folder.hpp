// Endpoint documents from a folder the operator's CI writes into
// (--endpoint-dir): /endpoint/NAME reads NAME.json there. Only plain names
// reach the folder ([A-Za-z0-9._-], not starting with a dot), the file is
// opened relative to the folder opened at start-up and never through a
// symbolic link, and only a regular file of a bounded size is read. A
// document is read again only when its file changed, which is looked at
// once a second at most: a changed document is drawn within a second, and
// a popular one costs no system call per request.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "endpoint_entry.hpp"
#include "route.hpp"  // isDocumentName

namespace emblem::serve {

class EndpointFolder {
 public:
  // Opens `dir`; raises std::runtime_error saying why when it cannot. A
  // document's file is looked at again `lookAgain` after the last look.
  EndpointFolder(const std::string& dir, EndpointTimes times, std::size_t maxBytes,
                 EndpointClock::duration lookAgain = std::chrono::seconds(1));
  ~EndpointFolder();
  EndpointFolder(const EndpointFolder&) = delete;
  EndpointFolder& operator=(const EndpointFolder&) = delete;

  // The document NAME.json as it is now, or why it cannot be read
  // ("no such document", "invalid json: ..."). `name` must pass
  // isDocumentName.
  std::shared_ptr<const EndpointEntry> read(std::string_view name);

 private:
  struct Known {
    long long seconds = 0, nanoseconds = 0, size = -1;
    unsigned long long device = 0, inode = 0;
    std::shared_ptr<const EndpointEntry> entry;
    EndpointClock::time_point looked{};  // when the file was last looked at
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  int dir_;
  EndpointTimes times_;
  std::size_t maxBytes_;
  EndpointClock::duration lookAgain_;
  std::mutex mutex_;
  std::unordered_map<std::string, Known, Hash, std::equal_to<>> known_;  // by name
};

}  // namespace emblem::serve
