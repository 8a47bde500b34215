// The input is read whole before the first badge: the line count gives the
// progress bar its end, and a batch file is a few hundred bytes a badge.
// Each line is caught on its own so that one bad badge never stops the
// others; the failure is reported in the frame's words for the line.
#include "batch.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
  throw frame::IOError(name + ": errno: " + std::to_string(error) + " `" + std::strerror(error) + "`",
                       FRAME_SITE("readBatch"));
}

std::string readAll(const std::string& source) {
  const bool fromStdin = source == "-";
  const std::string name = fromStdin ? std::string("standard input") : source;
  std::FILE* file = fromStdin ? stdin : internal::openForReading(source);
  if (file == nullptr) raiseReadError(name, errno);
  std::string text;
  std::array<char, 65536> buffer;
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) text.append(buffer.data(), n);
  const int error = std::ferror(file) ? errno : 0;
  if (!fromStdin) std::fclose(file);
  if (error != 0) raiseReadError(name, error);
  return text;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

const std::vector<std::string>& knownFields() {
  static const std::vector<std::string> kFields = {
      "label", "value", "color", "label_color", "text_color", "label_text_color", "style",
      "icon",  "font",  "font_size", "width", "layout", "shadow", "output"};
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
    if (key == "label") q.label = text(key, value), hasLabel = true;
    else if (key == "value") q.value = text(key, value), hasValue = true;
    else if (key == "color") q.color = text(key, value);
    else if (key == "label_color") q.label_color = text(key, value);
    else if (key == "text_color") q.text_color = text(key, value);
    else if (key == "label_text_color") q.label_text_color = text(key, value);
    else if (key == "style") q.style = text(key, value);
    else if (key == "icon") q.icon = text(key, value);
    else if (key == "font") q.font = text(key, value);
    else if (key == "font_size") q.font_size = number(key, value);
    else if (key == "width") q.width = number(key, value);
    else if (key == "layout") q.layout = text(key, value);
    else if (key == "output") line.output = text(key, value), hasOutput = true;
    else if (key == "shadow") {
      if (!value.is_boolean()) throw UsageError(key, "invalid shadow: expected true or false");
      q.shadow = value.get<bool>();
    } else {
      std::string message = "unknown field '" + key + "'";
      if (const auto near = closestName(key, knownFields())) message += "; did you mean '" + *near + "'?";
      throw UsageError(message);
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
  const std::string input = readAll(source);
  const std::vector<std::string_view> lines = linesOf(input);
  BatchSummary summary;
  Progress progress(lines.size(), internal::stderrIsTerminal());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (blank(lines[i])) continue;
    std::optional<std::string> problem;
    try {
      const Line line = requestOf(lines[i]);
      emit(resolve(line.request), line.output);
      ++summary.written;
    } catch (const json::exception& error) {
      problem = jsonMessage(error);
    } catch (const UsageError& error) {
      problem = error.what();
    } catch (const frame::Failure& failure) {
      problem = failure.message() + " [" + std::string(failure.name()) + "]";
    }
    if (problem) {
      ++summary.failed;
      progress.say("emblem: line " + std::to_string(i + 1) + ": " + *problem + "\n");
    }
    progress.update(i + 1);
  }
  progress.finish();
  progress.say("emblem: " + std::to_string(summary.written) + " written, " + std::to_string(summary.failed) +
               " failed\n");
  return summary;
}

}  // namespace emblem
