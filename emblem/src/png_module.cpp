// PNG drawn by the rasteriser module (emblemwright/raster/module.h),
// loaded the first time a PNG is asked for: most runs, batches and
// services draw none, and loading librsvg's fifty libraries costs a run
// more than drawing its SVG badges does. The module is looked for at
// places fixed at build time relative to the program's own file, never
// through the environment or a request.
#include <dlfcn.h>
#include <unistd.h>

#include <new>
#include <string>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/raster/module.h"
#include "icon_set.hpp"
#include "png.hpp"

namespace emblem {
namespace {

// The entry, or why there is none.
struct Module {
  emblemwright_raster_png_fn draw = nullptr;
  std::string problem;
};

Module load() {
  const std::string folder = internal::programFolder();
  if (folder.empty())
    return {nullptr, "PNG needs the rasteriser module, and this program cannot tell where it is"};
  std::string reason;
  // Beside the program in a build tree; in lib/emblemwright of an
  // installed one, from the twin's folder or from the program's.
  for (const char* relative :
       {EMBLEM_RASTER_NEXT_TO_PROGRAM, EMBLEM_RASTER_FROM_TWIN, EMBLEM_RASTER_FROM_BINDIR}) {
    const std::string path = folder + "/" + relative;
    // Never unloaded: its fonts and librsvg's types are set up once for
    // the process.
    void* const handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* const error = ::dlerror();
      // A module that is there but cannot be loaded (a library of it
      // missing) says more than the places where none is.
      if (::access(path.c_str(), F_OK) == 0 && error != nullptr) reason = error;
      continue;
    }
    if (void* const entry = ::dlsym(handle, EMBLEMWRIGHT_RASTER_ENTRY_NAME)) {
      return {reinterpret_cast<emblemwright_raster_png_fn>(entry), {}};
    }
    reason = path + " is a rasteriser module of another version";
  }
  if (reason.empty()) reason = EMBLEMWRIGHT_RASTER_MODULE_FILE " is not installed with this program";
  return {nullptr,
          "PNG needs the rasteriser module, which cannot be loaded: " + reason + "; reinstall emblemwright"};
}

// What the module hands back: the PNG file or a failure's text.
struct Received {
  std::string bytes;
  bool outOfMemory = false;
};

void receive(void* context, const char* bytes, size_t size) {
  auto& received = *static_cast<Received*>(context);
  try {
    received.bytes.assign(bytes, size);
  } catch (const std::bad_alloc&) {
    received.outOfMemory = true;
  }
}

}  // namespace

bool pngAvailable() noexcept { return true; }

std::string pngOf(std::string_view svg, int scale) {
  // Loaded once, by the first caller, while others wait for it.
  static const Module module = load();
  if (module.draw == nullptr) throw failure::IOError(module.problem, FAILURE_SITE("toPng"));
  Received received;
  const int status = module.draw(svg.data(), svg.size(), scale, receive, &received);
  if (received.outOfMemory) throw std::bad_alloc();
  switch (status) {
    case EMBLEMWRIGHT_RASTER_PNG: return std::move(received.bytes);
    case EMBLEMWRIGHT_RASTER_VALUE_ERROR:
      throw failure::ValueError(std::move(received.bytes), FAILURE_SITE("toPng"));
    default: throw failure::IOError(std::move(received.bytes), FAILURE_SITE("toPng"));
  }
}

}  // namespace emblem
