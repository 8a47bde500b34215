// The rasteriser module's entry (emblemwright/raster/module.h): toPng
// behind a C function, its failures turned into a status and their text.
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/raster/module.h"
#include "emblemwright/raster/raster.hpp"

namespace {

int handOver(emblemwright_raster_sink sink, void* context, int status, std::string_view text) {
  if (text.empty()) text = "the PNG drawing failed";
  sink(context, text.data(), text.size());
  return status;
}

}  // namespace

// The one symbol the module exports (its link keeps every other hidden).
extern "C" __attribute__((visibility("default"))) int emblemwright_raster_png_v1(
    const char* svg, size_t size, int scale, emblemwright_raster_sink sink, void* context) {
  std::string png;
  try {
    png = emblemwright::raster::toPng(std::string_view(svg, size), scale);
  } catch (const failure::ValueError& error) {
    return handOver(sink, context, EMBLEMWRIGHT_RASTER_VALUE_ERROR, error.message());
  } catch (const std::bad_alloc&) {
    return handOver(sink, context, EMBLEMWRIGHT_RASTER_IO_ERROR, "out of memory while drawing a PNG");
  } catch (const std::exception& error) {
    return handOver(sink, context, EMBLEMWRIGHT_RASTER_IO_ERROR, error.what());
  } catch (...) {
    return handOver(sink, context, EMBLEMWRIGHT_RASTER_IO_ERROR, {});
  }
  sink(context, png.data(), png.size());
  return EMBLEMWRIGHT_RASTER_PNG;
}

// The entry has the type the programs call it through.
static_assert(std::is_same_v<decltype(&emblemwright_raster_png_v1), emblemwright_raster_png_fn>);
