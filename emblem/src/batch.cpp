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
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "emblemwright/failure/failure.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "progress.hpp"
#include "request.hpp"
#include "suggest.hpp"

namespace emblem {
namespace {

using nlohmann::json;

[[noreturn]] void raiseReadError(const std::string& name, int error) {
  throw failure::IOError(name + ": errno: " + std::to_string(error) + " `" + std::strerror(error) + "`",
                       FAILURE_SITE("readBatch"));
}

// The input's lines one at a time, each as soon as it is complete.
class LineReader {
 public:
  explicit LineReader(const std::string& source)
      : name_(source == "-" ? std::string("standard input") : source), fd_(internal::openInput(source)) {
    if (fd_ < 0) raiseReadError(name_, errno);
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
    if (n < 0) raiseReadError(name_, errno);
    buffer_.resize(used + static_cast<std::size_t>(n));
    atEnd_ = n == 0;
  }

  static constexpr std::size_t kChunk = 65536;
  std::string name_;
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;    // where the next line begins
  std::size_t scanned_ = 0;  // no line end before this
  std::uint64_t consumed_ = 0;
  bool atEnd_ = false;
};

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The optional fields of a line, each read into its BadgeRequest member as
// given: texts, or numbers (a JSON number or its text).
enum class FieldKind { text, number };
struct OptionalField {
  std::string_view name;
  std::optional<std::string> BadgeRequest::*member;
  FieldKind kind;
};
constexpr OptionalField kOptionalFields[] = {
    {"color", &BadgeRequest::color, FieldKind::text},
    {"label_color", &BadgeRequest::label_color, FieldKind::text},
    {"text_color", &BadgeRequest::text_color, FieldKind::text},
    {"label_text_color", &BadgeRequest::label_text_color, FieldKind::text},
    {"style", &BadgeRequest::style, FieldKind::text},
    {"icon", &BadgeRequest::icon, FieldKind::text},
    {"font", &BadgeRequest::font, FieldKind::text},
    {"font_size", &BadgeRequest::font_size, FieldKind::number},
    {"width", &BadgeRequest::width, FieldKind::number},
    {"layout", &BadgeRequest::layout, FieldKind::text},
};

// Every field name, for naming the closest to an unknown one.
const std::vector<std::string>& knownFields() {
  static const std::vector<std::string> kFields = [] {
    std::vector<std::string> names = {"label", "value"};
    for (const OptionalField& field : kOptionalFields) names.emplace_back(field.name);
    names.insert(names.end(), {"shadow", "output"});
    return names;
  }();
  return kFields;
}

std::string text(const std::string& key, const json& value) {
  if (!value.is_string()) throw UsageError(key, "invalid " + key + ": expected a string");
  return value.get<std::string>();
}

// A number may be given as a JSON number or as its text.
std::string number(const std::string& key, const json& value) {
  if (value.is_number_integer()) return value.dump();
  if (value.is_string()) return value.get<std::string>();
  throw UsageError(key, "invalid " + key + ": expected a whole number");
}

struct Line {
  BadgeRequest request;
  std::string output;
};

Line requestOf(std::string_view source) {
  const json object = json::parse(source);
  if (!object.is_object()) throw UsageError("expected a JSON object");
  Line line;
  BadgeRequest& q = line.request;
  bool hasLabel = false, hasValue = false, hasOutput = false;
  for (const auto& [key, value] : object.items()) {
    if (key == "label") {
      q.label = text(key, value);
      hasLabel = true;
    } else if (key == "value") {
      q.value = text(key, value);
      hasValue = true;
    } else if (key == "output") {
      line.output = text(key, value);
      hasOutput = true;
    } else if (key == "shadow") {
      if (!value.is_boolean()) throw UsageError(key, "invalid shadow: expected true or false");
      q.shadow = value.get<bool>();
    } else {
      // clang++ 14 cannot capture a structured binding.
      const std::string& name = key;
      const auto* field = std::find_if(std::begin(kOptionalFields), std::end(kOptionalFields),
                                       [&name](const OptionalField& f) { return f.name == name; });
      if (field == std::end(kOptionalFields)) {
        std::string message = "unknown field '" + key + "'";
        if (const auto near = closestName(key, knownFields())) message += "; did you mean '" + *near + "'?";
        throw UsageError(message);
      }
      q.*(field->member) = field->kind == FieldKind::number ? number(key, value) : text(key, value);
    }
  }
  if (!hasLabel) throw UsageError("missing field 'label'");
  if (!hasValue) throw UsageError("missing field 'value'");
  if (!hasOutput) throw UsageError("missing field 'output'");
  if (line.output.empty() || line.output == "-") throw UsageError("invalid output: expected a file name");
  return line;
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
  std::size_t lineNumber = 0;
  // One store for every line: each output folder is looked up once.
  emblemwright::Store store;
  while (const std::optional<std::string_view> text = reader.next()) {
    ++lineNumber;
    if (blank(*text)) continue;
    std::optional<std::string> problem;
    try {
      const Line line = requestOf(*text);
      emit(resolve(line.request), line.output, store);
      ++summary.written;
    } catch (const json::exception& error) {
      problem = jsonMessage(error);
    } catch (const UsageError& error) {
      problem = error.what();
    } catch (const failure::Failure& failure) {
      problem = failure.message() + " [" + std::string(failure.name()) + "]";
    }
    if (problem) {
      ++summary.failed;
      progress.say("emblem: line " + std::to_string(lineNumber) + ": " + *problem + "\n");
    }
    progress.update(summary.written + summary.failed, reader.consumed());
  }
  progress.finish();
  progress.say("emblem: " + std::to_string(summary.written) + " written, " + std::to_string(summary.failed) +
               " failed\n");
  return summary;
}

}  // namespace emblem
