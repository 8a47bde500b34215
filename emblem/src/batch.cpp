// Lines are rendered as they are read, so a batch fed through a pipe by a
// slow producer makes progress as its lines arrive. Each line is caught on
// its own so that one bad badge never stops the others; the failure is
// reported in the frame's words for the line.
#include "batch.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "emblemwright/failure/failure.hpp"
#include "document_request.hpp"
#include "logo.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "printable.hpp"
#include "progress.hpp"
#include "request_fields.hpp"
#include "suggest.hpp"

namespace emblem {
namespace {

using nlohmann::json;

[[noreturn]] void raiseReadError(const std::string& source, const std::string& name, int error) {
  throw failure::IOError(name + ": errno: " + std::to_string(error) + " `" + std::strerror(error) + "`",
                         FAILURE_SITE("readBatch"), error,
                         source == "-" ? failure::NamedFile{"cannot read standard input", {}, {}}
                                       : failure::NamedFile{"cannot read", source, {}});
}

// The input's lines one at a time, each as soon as it is complete.
class LineReader {
 public:
  explicit LineReader(const std::string& source)
      : source_(source),
        name_(source == "-" ? std::string("standard input") : source),
        fd_(internal::openInput(source)) {
    if (fd_ < 0) raiseReadError(source_, name_, errno);
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { internal::closeInput(fd_); }

  int fd() const noexcept { return fd_; }
  // Bytes of the input up to the end of the last line given out.
  std::uint64_t consumed() const noexcept { return consumed_; }

  // The next line without its line end ("\n" or "\r\n"), valid until the
  // next call; nothing at the end of the input.
  std::optional<std::string_view> next() {
    for (;;) {
      // A long line is searched once, not again from its start after every
      // read.
      const std::size_t end = buffer_.find('\n', scanned_);
      if (end != std::string::npos) return take(end, end + 1);
      scanned_ = buffer_.size();
      if (atEnd_) {
        if (start_ == buffer_.size()) return std::nullopt;
        return take(buffer_.size(), buffer_.size());
      }
      fill();
    }
  }

 private:
  std::string_view take(std::size_t end, std::size_t next) {
    std::string_view line(buffer_.data() + start_, end - start_);
    if (line.ends_with('\r')) line.remove_suffix(1);
    consumed_ += next - start_;
    start_ = scanned_ = next;
    return line;
  }

  void fill() {
    // Lines already given out are dropped before the buffer grows.
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    const std::size_t used = buffer_.size();
    buffer_.resize(used + kChunk);
    const std::ptrdiff_t n = internal::readSome(fd_, buffer_.data() + used, kChunk);
    if (n < 0) raiseReadError(source_, name_, errno);
    buffer_.resize(used + static_cast<std::size_t>(n));
    atEnd_ = n == 0;
  }

  static constexpr std::size_t kChunk = 65536;
  std::string source_;
  std::string name_;
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;    // where the next line begins
  std::size_t scanned_ = 0;  // no line end before this
  std::uint64_t consumed_ = 0;
  bool atEnd_ = false;
};

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Every key a line may have, for naming the closest to an unknown one.
const std::vector<std::string>& knownKeys() {
  static const std::vector<std::string> kKeys = [] {
    std::vector<std::string> names;
    for (const Field& field : requestFields()) {
      if ((field.frontEnds & kBatch) != 0) names.emplace_back(field.name);
    }
    return names;
  }();
  return kKeys;
}

[[noreturn]] void wrongType(const Field& field, std::string_view expected) {
  throw UsageError("invalid " + std::string(field.name) + ": expected " + std::string(expected));
}

std::string text(const Field& field, const json& value) {
  if (!value.is_string()) wrongType(field, "a string");
  return value.get<std::string>();
}

// A number may be given as a JSON number or as its text.
std::string number(const Field& field, const json& value) {
  if (value.is_number_integer()) return value.dump();
  if (value.is_string()) return value.get<std::string>();
  wrongType(field, "a whole number");
}

// A list field takes one string or a list of strings.
std::vector<std::string> list(const Field& field, const json& value) {
  if (value.is_string()) return {value.get<std::string>()};
  std::vector<std::string> items;
  if (value.is_array()) {
    for (const json& item : value) {
      if (!item.is_string()) wrongType(field, "a string or a list of strings");
      items.push_back(item.get<std::string>());
    }
    return items;
  }
  wrongType(field, "a string or a list of strings");
}

// Stores a line's `value` for `field` where the request keeps it.
void store(const Field& field, const json& value, BadgeRequest& q) {
  std::visit(
      [&](auto member) {
        auto& slot = q.*member;
        using Kept = std::remove_cvref_t<decltype(slot)>;
        if constexpr (std::is_same_v<Kept, std::optional<bool>>) {
          if (!value.is_boolean()) wrongType(field, "true or false");
          slot = value.get<bool>();
        } else if constexpr (std::is_same_v<Kept, std::vector<std::string>>) {
          slot = list(field, value);
        } else {
          slot = field.kind == Kind::number ? number(field, value) : text(field, value);
        }
      },
      field.slot);
}

// A line's request, the fields it gave over those of a document it names.
BadgeRequest requestOf(std::string_view source) {
  const json object = json::parse(source);
  if (!object.is_object()) throw UsageError("expected a JSON object");
  BadgeRequest q;
  std::vector<const Field*> given;
  for (const auto& [key, value] : object.items()) {
    const Field* field = fieldNamed(key);
    if (field == nullptr || (field->frontEnds & kBatch) == 0) {
      std::string message = "unknown field '" + key + "'";
      if (const auto near = closestName(key, knownKeys())) message += "; did you mean '" + *near + "'?";
      throw UsageError(message);
    }
    store(*field, value, q);
    given.push_back(field);
  }
  const auto has = [&given](std::string_view name) {
    return std::find(given.begin(), given.end(), fieldNamed(name)) != given.end();
  };
  // A document gives the texts a line leaves out.
  if (!has("label") && !q.from_json) throw UsageError("missing field 'label'");
  if (!has("value") && !q.from_json) throw UsageError("missing field 'value'");
  if (!q.output) throw UsageError("missing field 'output'");
  if (q.output->empty() || *q.output == "-") throw UsageError("invalid output: expected a file name");
  return withDocument(q, given);
}

// A usage problem in the batch's words: fields by their keys.
std::string batchMessage(const UsageError& error) {
  if (error.problem() == UsageError::Problem::nothingToDraw)
    return "the label and the value are both empty: nothing to draw";
  return error.what();
}

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string jsonMessage(const json::exception& error) {
  std::string_view message = error.what();
  if (message.starts_with('[')) {
    const std::size_t end = message.find("] ");
    if (end != std::string_view::npos) message.remove_prefix(end + 2);
  }
  return "invalid JSON: " + std::string(message);
}

}  // namespace

BatchSummary runBatch(const std::string& source) {
  LineReader reader(source);
  BatchSummary summary;
  Progress progress(internal::regularFileSize(reader.fd()), internal::stderrIsTerminal());
  const InstalledLogos logos;
  std::size_t lineNumber = 0;
  // One store for every line: each output folder is looked up once. Lines
  // that ask for sync share a second, whose folders are flushed once, at
  // the end.
  emblemwright::Store plain;
  FifoOutputs fifos;
  std::optional<emblemwright::Store> syncing;
  const auto synced = [&syncing]() -> emblemwright::Store& {
    if (!syncing) syncing.emplace(emblemwright::StoreOptions{.sync = true});
    return *syncing;
  };
  while (const std::optional<std::string_view> text = reader.next()) {
    ++lineNumber;
    if (blank(*text)) continue;
    std::optional<std::string> problem;
    try {
      ResolvedBadge badge = resolve(requestOf(*text));
      for (const std::string& warning : attachLogo(badge, logos)) {
        progress.say("emblem: line " + std::to_string(lineNumber) + ": warning: " + printable(warning) +
                     "\n");
      }
      emit(badge, badge.output, badge.sync ? synced() : plain, fifos);
      ++summary.written;
    } catch (const json::exception& error) {
      problem = jsonMessage(error);
    } catch (const UsageError& error) {
      problem = batchMessage(error);
    } catch (const failure::Failure& failure) {
      problem = failure.message() + " [" + std::string(failure.name()) + "]";
    }
    if (problem) {
      ++summary.failed;
      progress.say("emblem: line " + std::to_string(lineNumber) + ": " + printable(*problem) + "\n");
    }
    progress.update(summary.written + summary.failed, reader.consumed());
  }
  if (syncing) {
    try {
      syncing->finish();
    } catch (const failure::Failure& failure) {
      ++summary.failed;
      progress.say("emblem: " + printable(failure.message()) + " [" + std::string(failure.name()) + "]\n");
    }
  }
  progress.finish();
  progress.say("emblem: " + std::to_string(summary.written) + " written, " + std::to_string(summary.failed) +
               " failed\n");
  return summary;
}

}  // namespace emblem
