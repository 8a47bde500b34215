// toPng: an SVG document drawn by librsvg onto a cairo image surface, and
// the surface written as PNG by libpng. Every call makes its own handle,
// surface and context, so calls share nothing but the font set-up.
#include "emblemwright/raster/raster.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <string>

#include "emblemwright/failure/failure.hpp"
#include "font_config.hpp"
#include "png_encode.hpp"

namespace emblemwright::raster {
namespace {

struct ObjectUnref {
  void operator()(void* object) const noexcept { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
  void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};

// librsvg's messages may span lines (an XML error quotes its context); a
// failure's message is one line.
std::string oneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    const bool space = c == '\n' || c == '\r' || c == '\t';
    if (space && (line.empty() || line.back() == ' ')) continue;
    line += space ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

[[noreturn]] void refuse(std::string message) {
  throw failure::ValueError(std::move(message), FAILURE_SITE("toPng"));
}

[[noreturn]] void cannotDraw(std::string_view what, cairo_status_t status) {
  throw failure::IOError(std::string(what) + ": " + cairo_status_to_string(status), FAILURE_SITE("toPng"));
}

std::string errorText(const std::unique_ptr<GError, ErrorFree>& error) {
  return error && error->message ? oneLine(error->message) : std::string("no reason given");
}

std::string sizeText(double width, double height) {
  return std::to_string(static_cast<long long>(width)) + "x" + std::to_string(static_cast<long long>(height));
}

}  // namespace

std::string toPng(std::string_view svgDocument, int scale) {
  if (scale < kMinScale || scale > kMaxScale) {
    refuse("a PNG scale of " + std::to_string(scale) + " is outside " + std::to_string(kMinScale) + "-" +
           std::to_string(kMaxScale));
  }
  internal::useDejaVuSans();

  GError* rawError = nullptr;
  // No base URL: the document may name no file, only data: URLs load.
  std::unique_ptr<RsvgHandle, ObjectUnref> handle(rsvg_handle_new_from_data(
      reinterpret_cast<const guint8*>(svgDocument.data()), svgDocument.size(), &rawError));
  std::unique_ptr<GError, ErrorFree> error(rawError);
  if (!handle) refuse("librsvg cannot read the document: " + errorText(error));
  // CSS's 96 pixels an inch (librsvg's own default is 90), as browsers and
  // rsvg-convert draw a size given in pt, mm or in.
  rsvg_handle_set_dpi(handle.get(), 96);

  double width = 0;
  double height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
    refuse("the document gives no width and height in absolute units");
  }
  const double pixelWidth = std::ceil(width * scale);
  const double pixelHeight = std::ceil(height * scale);
  // Written so that a NaN fails the test too.
  if (!(pixelWidth >= 1 && pixelHeight >= 1)) refuse("the document's picture has no pixels");
  if (pixelWidth > kMaxSide || pixelHeight > kMaxSide) {
    refuse("a PNG of " + sizeText(pixelWidth, pixelHeight) + " pixels is more than " +
           std::to_string(kMaxSide) + " on a side");
  }
  if (pixelWidth * pixelHeight > static_cast<double>(kMaxPixels)) {
    refuse("a PNG of " + sizeText(pixelWidth, pixelHeight) + " pixels is more than " +
           std::to_string(kMaxPixels) + " pixels");
  }

  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(pixelWidth), static_cast<int>(pixelHeight)));
  if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
    cannotDraw("cairo cannot make a " + sizeText(pixelWidth, pixelHeight) + " picture", status);
  }
  {
    std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
    // The document's own size times the scale, so the picture is the
    // document drawn, not fitted into the rounded-up pixel size.
    const RsvgRectangle viewport{0, 0, width * scale, height * scale};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &rawError)) {
      error.reset(rawError);
      refuse("librsvg cannot draw the document: " + errorText(error));
    }
    if (const cairo_status_t status = cairo_status(context.get()); status != CAIRO_STATUS_SUCCESS) {
      cannotDraw("cairo cannot draw the picture", status);
    }
  }
  cairo_surface_flush(surface.get());
  return internal::encodePng(surface.get());
}

}  // namespace emblemwright::raster
