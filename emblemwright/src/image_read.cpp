// Reading a logo with a bound: from a file (a device or a pipe may never
// end) or from a data: URI (a request may carry one), checked to be an
// image before the caller writes anything.
#include <algorithm>
#include <string>

#include "ascii.hpp"
#include "emblemwright/failure/failure.hpp"
#include "emblemwright/image.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "file_io.hpp"
#include "icon.hpp"
#include "image.hpp"

namespace emblemwright {
namespace {

// Pipes and devices are read in steps of this much, and their text grows
// with what arrives rather than with the limit.
constexpr std::size_t kStep = 64 * 1024;

[[noreturn]] void raiseTooLarge(std::string_view path, std::size_t limit) {
  throw failure::ValueError(
      "icon `" + internal::shownInMessage(path) + "` is larger than " + std::to_string(limit) + " bytes",
      FAILURE_SITE("readImage"));
}

// At most limit + 1 bytes of `file`: one more than may be taken tells a
// file of exactly `limit` bytes from a longer one.
std::string readBounded(const internal::platform::Handle& file, std::string_view path, std::size_t limit) {
  const internal::platform::FileFacts facts = internal::platform::factsOf(file);
  if (facts.regular && facts.size > limit) raiseTooLarge(path, limit);
  const std::size_t most = limit == SIZE_MAX ? limit : limit + 1;
  std::string bytes;
  bytes.resize(facts.regular ? static_cast<std::size_t>(facts.size) + (facts.size < most ? 1 : 0)
                             : std::min(kStep, most));
  std::size_t held = 0;
  for (;;) {
    if (held == bytes.size()) {
      if (held >= most) break;
      bytes.resize(std::min(most, std::max(held * 2, held + kStep)));
    }
    std::size_t got;
    try {
      got = internal::platform::readSome(file, {bytes.data() + held, bytes.size() - held});
    } catch (const failure::IOError& e) {
      throw failure::IOError("cannot read icon `" + internal::shownInMessage(path) + "`: " + e.message(),
                             FAILURE_SITE("readImage"));
    }
    if (got == 0) break;
    held += got;
  }
  if (held > limit) raiseTooLarge(path, limit);
  bytes.resize(held);
  return bytes;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      out += text[at];
      continue;
    }
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      c = internal::lowerAscii(c);
      return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (at + 2 >= text.size() || hex(text[at + 1]) < 0 || hex(text[at + 2]) < 0) {
      throw failure::ValueError("the logo's data URI has a broken % escape", FAILURE_SITE("decodeImageUri"));
    }
    out += static_cast<char>(hex(text[at + 1]) * 16 + hex(text[at + 2]));
    at += 2;
  }
  return out;
}

[[noreturn]] void raiseUriFault(const std::string& what) {
  throw failure::ValueError("the logo's data URI " + what, FAILURE_SITE("decodeImageUri"));
}

}  // namespace

std::string readImage(std::string_view path, std::size_t limit) {
  std::string bytes = readBounded(internal::openIcon(path), path, limit);
  if (!describeImage(bytes)) {
    throw failure::ValueError("`" + internal::shownInMessage(path) + "` is not an image (found " +
                                  internal::whatIsFound(bytes) + ")",
                              FAILURE_SITE("readImage"));
  }
  return bytes;
}

std::string decodeImageUri(std::string_view uri, std::size_t limit) {
  using internal::startsNoCase;
  if (!startsNoCase(uri, "data:image/")) raiseUriFault("does not start with `data:image/`");
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) raiseUriFault("has no `,` before its data");
  const std::string_view header = uri.substr(5, comma - 5);  // "image/png;base64"
  const std::string_view data = uri.substr(comma + 1);
  const std::string_view mediaType = header.substr(0, header.find(';'));
  const bool base64 = header.size() >= 7 &&
                      internal::equalsNoCase(header.substr(header.size() - 7), ";base64");
  // Base64 gives three bytes for four characters, less at most two of
  // padding; a % escape gives one for three. A text too long even so is
  // refused before it is decoded.
  const std::size_t fewest = base64 ? data.size() / 4 * 3 - std::min<std::size_t>(2, data.size() / 4 * 3)
                                    : data.size() / 3;
  if (fewest > limit) raiseUriFault("holds more than " + std::to_string(limit) + " bytes");
  std::string bytes;
  if (base64) {
    std::optional<std::string> decoded = svgtext::decode(data);
    if (!decoded) raiseUriFault("has broken base64 text");
    bytes = std::move(*decoded);
  } else {
    bytes = percentDecoded(data);
  }
  if (bytes.size() > limit) raiseUriFault("holds more than " + std::to_string(limit) + " bytes");
  const std::optional<ImageInfo> info = describeImage(bytes);
  if (!info) raiseUriFault("is not an image (found " + internal::whatIsFound(bytes) + ")");
  const bool named = internal::equalsNoCase(mediaType, info->mediaType) ||
                     (info->kind == ImageKind::jpeg && internal::equalsNoCase(mediaType, "image/jpg"));
  if (!named) {
    raiseUriFault("says `" + internal::shownInMessage(mediaType) + "` but holds " +
                  std::string(info->mediaType));
  }
  return bytes;
}

}  // namespace emblemwright
