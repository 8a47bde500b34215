// Each option of `emblem serve` is a row: its name, its value's form, its
// help (the default printed from the same row that holds it) and the step
// that checks the text and stores it.
#include "serve_options.hpp"

#include <CLI/CLI.hpp>

#include <charconv>
#include <span>

#include "request.hpp"

namespace emblem::serve {
namespace {

// Gives every check the same message form and throws, so a caller needs no return after it:
// "--threads 0" ends as "invalid --threads '0': expected a whole number from 1 to 1024".
[[noreturn]] void invalid(std::string_view option, std::string_view value, std::string_view expected) {
  throw UsageError("invalid " + std::string(option) + " '" + std::string(value) + "': expected " +
                   std::string(expected));
}

// Both bounds are inclusive. Parsing into an unsigned type takes no sign and no leading space, and
// a number too big for 64 bits comes back as an error in ec, so it is refused rather than wrapped.
std::uint64_t wholeNumber(std::string_view option, std::string_view text, std::uint64_t least,
                          std::uint64_t most) {
  std::uint64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The parse must reach the end of the text: "80x" yields 80 but stops at the x, and is refused.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || n < least || n > most) {
    invalid(option, text, "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
  }
  return n;
}

// Seconds with up to three decimals: "10", "0.5", "1.25".
std::chrono::milliseconds seconds(std::string_view option, std::string_view text) {
  constexpr std::string_view kExpected = "seconds from 0.001 to 86400, at most three decimals";
  const std::size_t dot = text.find('.');
  // Without a dot, find gives npos and this takes the whole text.
  const std::string_view whole = text.substr(0, dot);
  std::string fraction(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1));
  // Refuses ".5" and "10." for their missing half; in "1.2.3" the second dot lands in the fraction
  // and fails the digit test. The length limits also keep the stoll calls below from overflowing.
  if (whole.empty() || fraction.size() > 3 || (dot != std::string_view::npos && fraction.empty()) ||
      whole.find_first_not_of("0123456789") != std::string_view::npos ||
      fraction.find_first_not_of("0123456789") != std::string::npos || whole.size() > 5) {
    invalid(option, text, kExpected);
  }
  // Padding on the right turns the fraction into milliseconds: "5" becomes 500, "05" becomes 050,
  // and none becomes 000. So "1.25" gives 1 * 1000 + 250 = 1250.
  fraction.resize(3, '0');
  const auto ms = std::stoll(std::string(whole)) * 1000 + std::stoll(fraction);
  // The digit checks alone would let through "0" and "99999"; the range is decided here, on the
  // total, so "86400" passes and "86400.001" does not.
  if (ms < 1 || ms > 86400 * 1000) invalid(option, text, kExpected);
  return std::chrono::milliseconds(ms);
}

void listenAddress(std::string_view option, std::string_view text, ServeOptions& o) {
  constexpr std::string_view kExpected = "ADDR:PORT, e.g. 127.0.0.1:8080, 0.0.0.0:80 or [::1]:8080";
  // The last colon is the one before the port, also in "[::1]:8080". Refusing a colon at 0 leaves
  // the host at least one character, which host.front() below needs.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) invalid(option, text, kExpected);
  std::string_view host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') invalid(option, text, kExpected);
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    // IPv6 without brackets is refused, since in "::1:8080" the port could as well be the
    // address's last group.
    invalid(option, text, kExpected);
  }
  // The server parses the host as a numeric address, so this one name is translated here; another
  // name passes this check and fails when the server starts listening.
  o.host = host == "localhost" ? "127.0.0.1" : std::string(host);
  o.port = static_cast<std::uint16_t>(wholeNumber("--listen port", text.substr(colon + 1), 0, 65535));
}

// defaultShown is only text for the help; the value in force is the member initialiser in
// ServeOptions, so the two must change together.
struct ServeOption {
  std::string_view name;
  std::string_view metavar;
  std::string_view help;
  std::string_view defaultShown;
  // A plain function pointer, so a row's lambda cannot capture; it raises UsageError on text it
  // does not accept.
  void (*store)(std::string_view option, std::string_view text, ServeOptions& o);
};

constexpr ServeOption kServeOptions[] = {
    {"--listen", "ADDR:PORT", "Address to listen on; port 0: any free port; IPv6 as [::1]:8080",
     "127.0.0.1:8080", listenAddress},
    {"--threads", "N", "Worker threads, 1 to 1024", "one per core",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       // 0 cannot be asked for: in ServeOptions it stands for one thread per core.
       o.threads = static_cast<unsigned>(wholeNumber(option, text, 1, 1024));
     }},
    {"--max-connections", "N", "Connections open at once; more are answered 503", "10000",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.maxConnections = wholeNumber(option, text, 1, 1000000);
     }},
    {"--max-age", "SECONDS", "Cache-Control max-age of badges", "300",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.maxAgeSeconds = static_cast<int>(wholeNumber(option, text, 0, 31536000));
     }},
    {"--icons", "DIR", "Icons by name: DIR/NAME.svg or .png is ?logo=NAME and ?icon=NAME", "none",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       // An empty text would otherwise be stored as a folder that was asked for, which differs
       // from no folder at all.
       if (text.empty()) invalid(option, text, "a directory");
       o.iconsDir = std::string(text);
     }},
    {"--drain-seconds", "S", "On SIGTERM or SIGINT, time given to requests in flight", "10",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.drain = seconds(option, text);
     }},
    {"--header-timeout", "S", "Time a client has to send a whole request head", "10",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.headerTimeout = seconds(option, text);
     }},
    {"--idle-timeout", "S", "Time a kept-alive connection may wait for its next request", "60",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.idleTimeout = seconds(option, text);
     }},
    {"--cache-kb", "N", "Drawn badges kept per worker thread, in KiB; 0: none", "1024",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.cacheKiB = wholeNumber(option, text, 0, 1048576);
     }},
    {"--access-log", "on|off", "One line per request on standard output", "on",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       if (text != "on" && text != "off") invalid(option, text, "on or off");
       o.accessLog = text == "on";
     }},
};

// Endpoint badges' options, a block of their own. --endpoint-allow, given
// once per host, is added apart since it keeps every value.
constexpr std::string_view kAllowOption = "--endpoint-allow";
constexpr ServeOption kEndpointOptions[] = {
    {"--endpoint-dir", "DIR", "Endpoint documents by name: DIR/NAME.json is /endpoint/NAME", "none",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       if (text.empty()) invalid(option, text, "a directory");
       o.endpointDir = std::string(text);
     }},
    {"--endpoint-timeout", "S", "Time an endpoint document's fetch may take, redirects included", "3",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.endpointTimeout = seconds(option, text);
     }},
    {"--endpoint-max-bytes", "N", "The most bytes an endpoint document may have", "65536",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       o.endpointMaxBytes = wholeNumber(option, text, 1, 16 * 1024 * 1024);
     }},
    {"--endpoint-ca", "FILE", "Certificates (PEM) trusted for endpoint fetches besides the system's",
     "the system's alone",
     [](std::string_view option, std::string_view text, ServeOptions& o) {
       if (text.empty()) invalid(option, text, "a file");
       o.endpointCa = std::string(text);
     }},
};

// Both tables, in the order help lists them.
constexpr std::span<const ServeOption> kTables[] = {kServeOptions, kEndpointOptions};

}  // namespace

// The strings are all made up front because CLI11 keeps a reference to each one and writes to it
// while parsing; growing texts_ later would leave those references dangling.
ServeCommand::ServeCommand(CLI::App& app) : texts_(std::size(kServeOptions) + std::size(kEndpointOptions)) {
  std::size_t i = 0;
  // One index runs on across both tables, so texts_[i] and given_[i] belong to the same row;
  // options() must walk them in this same order.
  for (const std::span<const ServeOption> table : kTables) {
    for (const ServeOption& o : table) {
      // An option given again replaces what it said before, as a deployment
      // that adds to a base command line expects.
      given_.push_back(app.add_option(std::string(o.name), texts_[i++],
                                      std::string(o.help) + " (default " + std::string(o.defaultShown) + ")")
                           ->type_name(std::string(o.metavar))
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast));
    }
  }
  app.add_option(std::string(kAllowOption), allowed_,
                 "Host whose endpoint documents /endpoint?url= may fetch; again for each host. HOST or "
                 "HOST:PORT (the scheme's port when none), *.DOMAIN for its subdomains, [V6]:PORT. A name "
                 "never reaches a loopback, private or link-local address; only such an address given "
                 "itself does (default none: /endpoint?url= is off)")
      ->type_name("HOST[:PORT]")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// Meant for after the parse; before it no option counts as given and only defaults come back. Rows
// are checked in table order, so of two wrong values the one listed first in the help is reported.
ServeOptions ServeCommand::options() const {
  ServeOptions options;
  std::size_t i = 0;
  for (const std::span<const ServeOption> table : kTables) {
    for (const ServeOption& o : table) {
      // Asks the count, not whether the text is empty, so that an option given an empty value
      // still reaches its check.
      if (given_[i]->count() > 0) o.store(o.name, texts_[i], options);
      ++i;
    }
  }
  for (const std::string& host : allowed_) {
    if (host.empty()) invalid(kAllowOption, host, "HOST[:PORT]");
  }
  options.endpointAllow = allowed_;
  return options;
}

}  // namespace emblem::serve
