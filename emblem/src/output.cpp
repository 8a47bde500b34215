// The library names the file when one cannot be opened, but not when a read
// or write of an open file fails; a person running emblem (or a batch of a
// thousand lines) needs the name, so such a failure is raised again with it,
// keeping the original raise site.
#include "output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/render.hpp"
#include "emblemwright/store.hpp"

namespace emblem {
namespace {

[[noreturn]] void raiseNamed(const std::string& file, const failure::IOError& failure) {
  if (failure.message().find('`' + file + '`') != std::string::npos) throw failure;
  throw failure::IOError(file + ": " + failure.message(), failure.site());
}

std::string rendered(const emblemwright::Badge& badge, const ResolvedBadge& resolved) {
  try {
    return emblemwright::toSvg(badge, resolved.layout);
  } catch (const failure::IOError& failure) {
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
    throw failure::IOError(std::move(message), FAILURE_SITE("writeStdout"));
  }
}

// `store`: the batch's, or null for a badge on its own.
void emitThrough(const ResolvedBadge& resolved, const std::string& output, emblemwright::Store* store) {
  const emblemwright::Badge badge = emblemwright::makeBadge(resolved.options);
  if (output == "-") {
    writeToStdout(rendered(badge, resolved));
    return;
  }
  try {
    if (store != nullptr) {
      store->write(badge, output, resolved.layout);
    } else {
      emblemwright::write(badge, output, resolved.layout);
    }
  } catch (const failure::IOError& failure) {
    // An icon that cannot be opened is named by the library; what is left
    // unnamed happened while the output was written.
    const std::string& icon = resolved.options.image_path;
    if (!icon.empty() && failure.message().find("cannot open icon `" + icon + '`') != std::string::npos)
      throw;
    raiseNamed(output, failure);
  }
}

}  // namespace

void emit(const ResolvedBadge& resolved, const std::string& output) {
  emitThrough(resolved, output, nullptr);
}

void emit(const ResolvedBadge& resolved, const std::string& output, emblemwright::Store& store) {
  emitThrough(resolved, output, &store);
}

}  // namespace emblem
