// `emblem serve` on POSIX systems: the icon names, the server.
#include <memory>

#include "endpoint_service.hpp"
#include "serve_options.hpp"
#include "png.hpp"
#include "serve.hpp"
#include "server.hpp"

namespace emblem {

int serveCommand(const serve::ServeOptions& options) {
  serve::ServiceConfig config;
  config.maxAgeSeconds = options.maxAgeSeconds;
  if (options.iconsDir)
    config.icons = std::make_shared<const IconFolder>(IconFolder::read(*options.iconsDir));
  // Must follow the icons' assignment above, since the logos are built from that folder as well as
  // the installed set.
  config.logos = std::make_shared<LoadedLogos>(IconSet::installed(), config.icons);
  if (pngAvailable()) config.png = pngOf;
  // Owned here until runServer returns; the server only borrows the pointer, and takes null as
  // endpoint badges being off.
  const std::unique_ptr<serve::EndpointService> endpoints = serve::makeEndpointService(options);
  return serve::runServer(options, std::move(config), endpoints.get());
}

}  // namespace emblem
