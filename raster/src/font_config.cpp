// fontconfig, told to answer every family with DejaVu Sans. The badge
// library sizes each part from DejaVu Sans's advances; if a machine had,
// say, Verdana installed, the document's family list would pick it and its
// wider glyphs would run out of their parts in the PNG. A browser drawing
// the SVG is the reader's business; a PNG we draw must fit.
//
// The configuration replaces the process's current one, because librsvg's
// C API takes no font map of its own; emblem uses fontconfig for nothing
// else.
#include "font_config.hpp"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "emblemwright/failure/failure.hpp"

namespace emblemwright::raster::internal {
namespace {

constexpr std::string_view kFamily = "DejaVu Sans";

// Runs on the pattern after the system's rules (which may have added
// aliases such as sans-serif's preferred fonts), so it has the last word.
constexpr char kRule[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <edit name="family" mode="assign_replace" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

struct ConfigDestroy {
  void operator()(FcConfig* config) const noexcept { FcConfigDestroy(config); }
};
struct PatternDestroy {
  void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};

// Whether `config` answers a request for the default font list's generic
// family with DejaVu Sans.
bool resolvesToDejaVuSans(FcConfig* config) {
  std::unique_ptr<FcPattern, PatternDestroy> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  if (!pattern || !FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return false;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDestroy> match(FcFontMatch(config, pattern.get(), &result));
  FcChar8* family = nullptr;
  return match && FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch &&
         kFamily == reinterpret_cast<const char*>(family);
}

// The set-up itself; an empty text on success, else what went wrong.
std::string configure() {
  std::unique_ptr<FcConfig, ConfigDestroy> config(FcInitLoadConfig());
  if (!config) return "fontconfig cannot load its configuration";
  if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(kRule), FcTrue)) {
    return "fontconfig refuses the rule that picks DejaVu Sans";
  }
  if (!FcConfigBuildFonts(config.get())) return "fontconfig cannot list the installed fonts";
  if (!resolvesToDejaVuSans(config.get())) {
    return "DejaVu Sans is not installed; a PNG's texts are drawn in it (Debian: fonts-dejavu-core)";
  }
  // The fonts will not change under a running program; looking again
  // would only cost time.
  FcConfigSetRescanInterval(config.get(), 0);
  // The current configuration holds a reference of its own.
  if (!FcConfigSetCurrent(config.get())) return "fontconfig cannot use the configuration";
  return {};
}

}  // namespace

void useDejaVuSans() {
  // A function-local static is set up once even when threads race here.
  static const std::string problem = configure();
  if (!problem.empty()) throw failure::IOError(problem, FAILURE_SITE("toPng"));
}

}  // namespace emblemwright::raster::internal
