// The document is read by the endpoint document's reader, which knows the
// schema and where each field stands; its values are then checked by the
// request table's rows, so that a colour the badge cannot use is reported
// at its line and column, as a schema problem is.
#include "document_request.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <variant>

#include "emblemwright/failure/failure.hpp"
#include "platform.hpp"
#include "request_fields.hpp"

namespace emblem {
namespace {

// A CI job's document is a few hundred bytes; a file past this is no such
// document, and a device or a pipe without end must not fill the memory.
constexpr std::size_t kMostDocumentBytes = 1 << 20;

[[noreturn]] void raiseReadError(const std::string& source, int error) {
  const failure::NamedFile file = source == "-" ? failure::NamedFile{"cannot read standard input", {}, {}}
                                                : failure::NamedFile{"cannot read", source, {}};
  std::string message(file.action);
  if (!file.path.empty()) message += " `" + file.path + "`";
  message += ": errno: " + std::to_string(error) + " `" + std::strerror(error) + "`";
  throw failure::IOError(std::move(message), FAILURE_SITE("readDocument"), error, file);
}

std::string documentText(const std::string& source) {
  const int fd = internal::openInput(source);
  if (fd < 0) raiseReadError(source, errno);
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::ptrdiff_t n = internal::readSome(fd, buffer, sizeof buffer);
    if (n < 0) {
      const int error = errno;
      internal::closeInput(fd);
      raiseReadError(source, error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMostDocumentBytes) {
      internal::closeInput(fd);
      throw UsageError(source + ": larger than " + std::to_string(kMostDocumentBytes) +
                       " bytes: no endpoint document");
    }
  }
  internal::closeInput(fd);
  return text;
}

}  // namespace

BadgeRequest withDocument(const BadgeRequest& given, const std::vector<const Field*>& givenFields) {
  if (!given.from_json) return given;
  const std::string& source = *given.from_json;
  const DocumentReading reading = readEndpointDocument(documentText(source));
  const std::string name = source == "-" ? "standard input" : source;
  if (!reading.document) throw UsageError(name + ": " + describe(reading.problem));
  BadgeRequest q = requestOf(*reading.document);
  if (const auto problem = unusableValue(reading, q, givenFields))
    throw UsageError(name + ": " + describe(*problem));
  for (const Field* field : givenFields) copyField(*field, given, q);
  q.from_json.reset();
  return q;
}

}  // namespace emblem
