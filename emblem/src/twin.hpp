// emblem's twin: where the programs are linked fully static (optimised
// Linux builds), `emblem` starts in a fraction of the time a dynamically
// linked program takes, but a few parts are better served by the
// dynamically linked `emblem_dynamic`, built from the same objects: the
// service and batches (long runs, where start-up does not count, and
// which resolve host names and use threads the way a shared C library is
// made for), and PNG output, whose rasteriser Debian ships as a shared
// library only. For such a run the static program replaces itself with the
// twin, with the same arguments. The twin is found next to the program (a
// build tree) or in libexec/emblemwright (an installed tree), relative to
// the program's own file, never through PATH or the environment. Where
// there is one program only (Windows, sanitizer builds), it has everything
// and nothing is handed over.
#pragma once

namespace emblem {

// What a run needs of the twin.
enum class TwinNeed {
  none,       // the plain SVG run: handled here, nothing looked up
  preferred,  // serve, --batch: the twin if there is one, else here
  required,   // what only the twin can do (PNG output)
};

// Decided from the words on the command line alone, before anything is
// parsed: "serve" first, or "--batch" among the options.
TwinNeed twinNeedOf(int argc, char** argv) noexcept;

// Replaces the process with the twin, given `argv` as they are, when this
// program has one; returns when it has none or it could not be started.
void runTwin(char** argv) noexcept;

// Whether this program hands runs over to a twin at all.
bool hasTwin() noexcept;

}  // namespace emblem
