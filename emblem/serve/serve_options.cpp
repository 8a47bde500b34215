// Options as `--name VALUE` or `--name=VALUE`; every option has a value
// except --help.
#include "serve_options.hpp"

#include <charconv>

#include "request.hpp"

namespace emblem::serve {

const std::string_view kServeUsage =
    "usage: emblem serve [options]\n"
    "  --listen ADDR:PORT       address to listen on (default 127.0.0.1:8080; port 0: any free port;\n"
    "                           IPv6 as [::1]:8080)\n"
    "  --threads N              worker threads (default: one per core)\n"
    "  --max-connections N      connections open at once; more are answered 503 (default 10000)\n"
    "  --max-age SECONDS        Cache-Control max-age of badges (default 300)\n"
    "  --icons DIR              icons by name: DIR/NAME.png is ?icon=NAME (default: none)\n"
    "  --drain-seconds S        on SIGTERM/SIGINT, time given to requests in flight (default 10)\n"
    "  --header-timeout S       time a client has to send a whole request head (default 10)\n"
    "  --idle-timeout S         time a kept-alive connection may wait for its next request (default 60)\n"
    "  --cache-kb N             drawn badges kept per worker thread, in KiB; 0: none (default 1024)\n"
    "  --access-log on|off      one line per request on standard output (default on)\n"
    "Routes: /badge/LABEL/VALUE[/COLOR][.svg], /badge/LABEL-VALUE-COLOR[.svg], /healthz, /metrics\n";

namespace {

[[noreturn]] void invalid(std::string_view option, std::string_view value, std::string_view expected) {
  throw UsageError("invalid " + std::string(option) + " '" + std::string(value) + "': expected " +
                   std::string(expected));
}

std::uint64_t wholeNumber(std::string_view option, std::string_view text, std::uint64_t least,
                          std::uint64_t most) {
  std::uint64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || n < least || n > most) {
    invalid(option, text, "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
  }
  return n;
}

// Seconds with up to three decimals: "10", "0.5", "1.25".
std::chrono::milliseconds seconds(std::string_view option, std::string_view text) {
  constexpr std::string_view kExpected = "seconds from 0.001 to 86400, at most three decimals";
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string fraction(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1));
  if (whole.empty() || fraction.size() > 3 || (dot != std::string_view::npos && fraction.empty()) ||
      whole.find_first_not_of("0123456789") != std::string_view::npos ||
      fraction.find_first_not_of("0123456789") != std::string::npos || whole.size() > 5) {
    invalid(option, text, kExpected);
  }
  fraction.resize(3, '0');
  const auto ms = std::stoll(std::string(whole)) * 1000 + std::stoll(fraction);
  if (ms < 1 || ms > 86400 * 1000) invalid(option, text, kExpected);
  return std::chrono::milliseconds(ms);
}

void listenAddress(std::string_view text, ServeOptions& o) {
  constexpr std::string_view kExpected = "ADDR:PORT, e.g. 127.0.0.1:8080, 0.0.0.0:80 or [::1]:8080";
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) invalid("--listen", text, kExpected);
  std::string_view host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') invalid("--listen", text, kExpected);
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    invalid("--listen", text, kExpected);
  }
  o.host = host == "localhost" ? "127.0.0.1" : std::string(host);
  o.port = static_cast<std::uint16_t>(wholeNumber("--listen port", text.substr(colon + 1), 0, 65535));
}

}  // namespace

ServeOptions parseServeOptions(int argc, char** argv) {
  ServeOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg.substr(0, 2) != "--") throw UsageError("unexpected argument '" + std::string(arg) + "'");
    std::string_view name = arg, value;
    const std::size_t eq = arg.find('=');
    if (eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= argc) throw UsageError("option " + std::string(arg) + " needs a value");
      value = argv[++i];
    }
    if (name == "--listen") {
      listenAddress(value, o);
    } else if (name == "--threads") {
      o.threads = static_cast<unsigned>(wholeNumber(name, value, 1, 1024));
    } else if (name == "--max-connections") {
      o.maxConnections = wholeNumber(name, value, 1, 1000000);
    } else if (name == "--max-age") {
      o.maxAgeSeconds = static_cast<int>(wholeNumber(name, value, 0, 31536000));
    } else if (name == "--icons") {
      if (value.empty()) invalid(name, value, "a directory");
      o.iconsDir = std::string(value);
    } else if (name == "--drain-seconds") {
      o.drain = seconds(name, value);
    } else if (name == "--header-timeout") {
      o.headerTimeout = seconds(name, value);
    } else if (name == "--idle-timeout") {
      o.idleTimeout = seconds(name, value);
    } else if (name == "--cache-kb") {
      o.cacheKiB = wholeNumber(name, value, 0, 1048576);
    } else if (name == "--access-log") {
      if (value != "on" && value != "off") invalid(name, value, "on or off");
      o.accessLog = value == "on";
    } else {
      throw UsageError("unknown option '" + std::string(name) + "'");
    }
  }
  return o;
}

}  // namespace emblem::serve
