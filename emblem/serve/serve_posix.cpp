// `emblem serve` on POSIX systems: the icon names, the server.
#include <filesystem>
#include <string>
#include <system_error>

#include "endpoint_service.hpp"
#include "serve_options.hpp"
#include "png.hpp"
#include "serve.hpp"
#include "server.hpp"

namespace emblem {
namespace {

bool plainName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// NAME.png in the operator's directory becomes the icon NAME. The map is
// made once, here: a request can only pick one of its entries.
std::map<std::string, std::string, std::less<>> iconsIn(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string, std::less<>> icons;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) throw UsageError("invalid --icons '" + dir + "': " + ec.message());
  for (const fs::directory_entry& entry : it) {
    const fs::path& path = entry.path();
    if (path.extension() != ".png" || !entry.is_regular_file(ec)) continue;
    const std::string name = path.stem().string();
    if (plainName(name)) icons.emplace(name, fs::absolute(path, ec).string());
  }
  return icons;
}

}  // namespace

int serveCommand(const serve::ServeOptions& options) {
  serve::ServiceConfig config;
  config.maxAgeSeconds = options.maxAgeSeconds;
  if (options.iconsDir) config.icons = iconsIn(*options.iconsDir);
  config.logos = std::make_shared<LoadedLogos>(IconSet::installed());
  if (pngAvailable()) config.png = pngOf;
  const std::unique_ptr<serve::EndpointService> endpoints = serve::makeEndpointService(options);
  return serve::runServer(options, std::move(config), endpoints.get());
}

}  // namespace emblem
