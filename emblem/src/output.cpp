// The library's failures say what went wrong but not with which file; a
// person running emblem (or a batch of a thousand lines) needs the name, so
// the failure is raised again with it, keeping the original raise site.
#include "output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/render.hpp"

namespace emblem {
namespace {

[[noreturn]] void raiseNamed(const std::string& file, const frame::IOError& failure) {
  throw frame::IOError(file + ": " + failure.message(), failure.site());
}

std::string rendered(const emblemwright::Badge& badge, const ResolvedBadge& resolved) {
  try {
    return emblemwright::toSvg(badge, resolved.layout);
  } catch (const frame::IOError& failure) {
    // Without an icon rendering reads no file; with one, only the icon.
    raiseNamed(resolved.options.image_path, failure);
  }
}

void writeToStdout(const std::string& svg) {
  errno = 0;
  const bool written = std::fwrite(svg.data(), 1, svg.size(), stdout) == svg.size();
  if (!written || std::fflush(stdout) != 0) {
    const int error = errno;
    std::string message = "standard output: ";
    message += error != 0 ? "errno: " + std::to_string(error) + " `" + std::strerror(error) + "`"
                          : std::string("cannot write to stream");
    throw frame::IOError(std::move(message), FRAME_SITE("writeStdout"));
  }
}

}  // namespace

void emit(const ResolvedBadge& resolved, const std::string& output) {
  const emblemwright::Badge badge = emblemwright::makeBadge(resolved.options);
  if (output == "-") {
    writeToStdout(rendered(badge, resolved));
    return;
  }
  // An icon is rendered once on its own first, so that an unreadable icon
  // is told apart from an unwritable output file.
  if (!resolved.options.image_path.empty()) (void)rendered(badge, resolved);
  try {
    emblemwright::write(badge, output, resolved.layout);
  } catch (const frame::IOError& failure) {
    raiseNamed(output, failure);
  }
}

}  // namespace emblem
