// The library names the file when one cannot be opened, but not when a read
// or write of an open file fails; a person running emblem (or a batch of a
// thousand lines) needs the name, so such a failure is raised again with it,
// keeping the original raise site. Which file it was follows from the step
// that failed: rendering alone reads only the icon, and a store whose file
// was open writes only the output.
#include "output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "emblemwright/render.hpp"
#include "emblemwright/store.hpp"
#include "platform.hpp"
#include "png.hpp"

namespace emblem {
namespace {

[[noreturn]] void raiseNamed(const failure::IOError& failure, std::string_view action,
                             const std::string& path) {
  if (failure.file()) throw failure;
  throw failure::IOError(path + ": " + failure.message(), failure.site(), failure.errorNumber(),
                         failure::NamedFile{action, path, {}});
}

std::string rendered(const emblemwright::Badge& badge, const ResolvedBadge& resolved) {
  try {
    return emblemwright::toSvg(badge, resolved.layout);
  } catch (const failure::IOError& failure) {
    raiseNamed(failure, "cannot read icon", resolved.options.image_path);
  }
}

std::string errnoText(int error) {
  return "errno: " + std::to_string(error) + " `" + std::strerror(error) + "`";
}

// The badge as the request asks to see it: its SVG document, or that drawn
// as PNG.
std::string drawn(const emblemwright::Badge& badge, const ResolvedBadge& resolved) {
  std::string svg = rendered(badge, resolved);
  return resolved.png ? pngOf(svg, resolved.pngScale) : svg;
}

void writeToStdout(const std::string& svg) {
  errno = 0;
  const bool written = std::fwrite(svg.data(), 1, svg.size(), stdout) == svg.size();
  if (!written || std::fflush(stdout) != 0) {
    const int error = errno;
    throw failure::IOError("standard output: " + (error != 0 ? errnoText(error) : "cannot write to stream"),
                           FAILURE_SITE("writeStdout"), error,
                           failure::NamedFile{"cannot write to standard output", {}, {}});
  }
}

void writeToFifo(const std::string& svg, int fd, const std::string& output) {
  if (const int error = internal::writeAndClose(fd, svg); error != 0) {
    throw failure::IOError(output + ": " + errnoText(error), FAILURE_SITE("writeFifo"), error,
                           failure::NamedFile{"cannot write", output, {}});
  }
}

// `store` and `fifos`: the batch's, or null for a badge on its own.
void emitThrough(const ResolvedBadge& resolved, const std::string& output, emblemwright::Store* store,
                 FifoOutputs* fifos) {
  const emblemwright::Badge badge = emblemwright::makeBadge(resolved.options);
  if (output == "-") {
    writeToStdout(drawn(badge, resolved));
    return;
  }
  const internal::FifoOutput fifo = fifos == nullptr || fifos->mayBeFifo(output)
                                        ? internal::openFifoOutput(output)
                                        : internal::FifoOutput{};
  if (fifo.error != 0) {
    throw failure::IOError("cannot open `" + output + "` for writing: " + errnoText(fifo.error),
                           FAILURE_SITE("openFifo"), fifo.error,
                           failure::NamedFile{"cannot open", output, " for writing"});
  }
  if (fifo.fd >= 0) {
    std::string svg;
    try {
      svg = drawn(badge, resolved);
    } catch (...) {
      internal::writeAndClose(fifo.fd, {});
      throw;
    }
    writeToFifo(svg, fifo.fd, output);
    return;
  }
  // A PNG is drawn whole before the store is asked to keep it.
  const std::string png = resolved.png ? drawn(badge, resolved) : std::string();
  const emblemwright::StoreOptions options{.sync = resolved.sync};
  try {
    if (resolved.png) {
      if (store != nullptr) {
        store->writeDocument(png, output);
      } else {
        emblemwright::writeDocument(png, output, options);
      }
    } else if (store != nullptr) {
      store->write(badge, output, resolved.layout);
    } else {
      emblemwright::write(badge, output, resolved.layout, options);
    }
  } catch (const failure::IOError& failure) {
    raiseNamed(failure, "cannot write", output);
  }
}

}  // namespace

bool FifoOutputs::mayBeFifo(const std::string& output) {
  const std::size_t slash = internal::lastSeparator(output);
  const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash + 1);
  auto known = byFolder_.find(folder);
  if (known == byFolder_.end()) {
    const std::vector<std::string> names = internal::fifoNamesIn(folder);
    known = byFolder_.emplace(folder, std::set<std::string>(names.begin(), names.end())).first;
  }
  return known->second.contains(slash == std::string::npos ? output : output.substr(slash + 1));
}

void emit(const ResolvedBadge& resolved, const std::string& output) {
  emitThrough(resolved, output, nullptr, nullptr);
}

void emit(const ResolvedBadge& resolved, const std::string& output, emblemwright::Store& store,
          FifoOutputs& fifos) {
  emitThrough(resolved, output, &store, &fifos);
}

std::string personMessage(const failure::Failure& failure) {
  const auto* io = dynamic_cast<const failure::IOError*>(&failure);
  if (io == nullptr || !io->file()) return failure.message();
  const failure::NamedFile& file = *io->file();
  std::string text(file.action);
  if (!file.path.empty()) text += " `" + file.path + "`";
  text += file.after;
  text += ": ";
  text += io->errorNumber() != 0 ? std::strerror(io->errorNumber()) : "it took fewer bytes than it was given";
  return text;
}

}  // namespace emblem
