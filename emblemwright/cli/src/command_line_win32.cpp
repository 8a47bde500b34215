// Windows parameters: the process command line as UTF-16, turned into UTF-8
// and split by the Windows rules. The C runtime's argv is not used: it is in
// the ANSI code page, where a label such as "日本" is lost.
#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <new>
#include <string>

#include "emblemwright/cli/command_line.hpp"
#include "emblemwright/cli/split_command_line.hpp"

namespace emblemwright::cli {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

constexpr bool isHighSurrogate(wchar_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(wchar_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// A surrogate without its partner has no UTF-8 form. It becomes U+FFFD
// (bytes EF BF BD), one per unpaired code unit, so that what reaches the
// badge and the file name is the same on every Windows version rather than
// whatever a given WideCharToMultiByte makes of it. A file name that holds
// such a surrogate can therefore not be named on badge_cli's command line.
std::wstring withPairedSurrogates(const wchar_t* text, std::size_t size) {
  std::wstring out(text, size);
  for (std::size_t i = 0; i < size; ++i) {
    if (isHighSurrogate(out[i]) && i + 1 < size && isLowSurrogate(out[i + 1])) {
      ++i;
    } else if (isHighSurrogate(out[i]) || isLowSurrogate(out[i])) {
      out[i] = kReplacement;
    }
  }
  return out;
}

std::string toUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  // A command line is at most 32767 units long, far inside an int.
  const int units = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  // With every surrogate paired the text is valid, so the conversion can
  // only fail for want of memory.
  if (bytes <= 0) throw std::bad_alloc();
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

std::vector<std::string> commandLineParams(int /*argc*/, char** /*argv*/) {
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr) return {};
  return splitCommandLine(toUtf8(withPairedSurrogates(line, std::wcslen(line))));
}

}  // namespace emblemwright::cli
