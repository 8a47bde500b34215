// Fuzz target: the Windows command-line splitter over arbitrary bytes.
// The input is read as a command line of exactly its size (a read past it
// is a sanitizer finding); the pieces, quoted again by the rules a program
// must follow to build a command line and split again, must come back the
// same. The input read as a NUL-separated parameter list must survive the
// same trip.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/cli/split_command_line.hpp"
#include "fuzz_input.hpp"

namespace {

// How a literal double quote inside a quoted stretch is written.
enum class QuoteStyle { backslash, doubled };

// The inverse of the splitter for one parameter: the text to put on a
// command line so that it reads back as `param`. Without `always`, a
// parameter that needs no quotes is left bare.
std::string quoteParam(std::string_view param, bool always, QuoteStyle style) {
  const bool needsQuotes = param.empty() || param.find_first_of(" \t\r\n\"") != std::string_view::npos;
  if (!always && !needsQuotes) return std::string(param);  // backslashes alone are literal
  std::string out = "\"";
  for (std::size_t i = 0; i < param.size();) {
    std::size_t slashes = 0;
    for (; i < param.size() && param[i] == '\\'; ++i) ++slashes;
    if (i == param.size()) {
      // Before the closing quote every backslash must be doubled.
      out.append(2 * slashes, '\\');
      break;
    }
    if (param[i] == '"') {
      if (style == QuoteStyle::backslash) {
        out.append(2 * slashes + 1, '\\');
        out += '"';
      } else {
        out.append(2 * slashes, '\\');
        out += "\"\"";
      }
    } else {
      out.append(slashes, '\\');
      out += param[i];
    }
    ++i;
  }
  out += '"';
  return out;
}

// A command line whose parameters after the program name are `params`.
std::string joinCommandLine(const std::vector<std::string>& params, bool always, QuoteStyle style) {
  std::string line = "prog.exe";
  for (const std::string& param : params) {
    line += ' ';
    line += quoteParam(param, always, style);
  }
  return line;
}

void expectRoundTrip(const std::vector<std::string>& params) {
  for (const bool always : {false, true}) {
    for (const QuoteStyle style : {QuoteStyle::backslash, QuoteStyle::doubled}) {
      const std::string line = joinCommandLine(params, always, style);
      if (emblemwright::cli::splitCommandLine(line) != params) {
        std::fprintf(stderr, "quoted command line does not split back: [%s]\n", line.c_str());
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> pieces = emblemwright::cli::splitCommandLine(line);
  if (pieces.size() > size) std::abort();  // each piece starts at a byte of its own
  expectRoundTrip(pieces);
  expectRoundTrip(fuzzing::splitAtNul(line));
  return 0;
}
