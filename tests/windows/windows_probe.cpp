// A program for the Windows tests, run by the frame like the real ones; its
// first parameter says what to do:
//   console  print the console's code pages, copy standard input to
//            standard output and write a line to standard error, all through
//            the C runtime's streams, where text mode would turn "\r\n" into
//            "\n" on the way in, "\n" into "\r\n" on the way out, and stop at
//            a Ctrl-Z byte;
//   segv, fpe, ill
//            fault for real (not raise()), so the processor's exception has
//            to find its way to the frame's signal handler.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "emblemwright/frame/frame.hpp"

namespace {

void copyConsole() {
  const std::string pages = std::to_string(GetConsoleOutputCP()) + " " + std::to_string(GetConsoleCP()) +
                            "\n";
  std::fwrite(pages.data(), 1, pages.size(), stdout);
  char buffer[256];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) std::fwrite(buffer, 1, got, stdout);
  std::fflush(stdout);
  std::fputs("standard error\n", stderr);
}

// Volatile so that the compiler cannot see through the faults.
int* volatile nowhere = nullptr;
volatile int seven = 7;  // 1 / x would be folded into a comparison
volatile int zero = 0;

void body(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "console") copyConsole();
  if (what == "segv") *nowhere = 1;
  if (what == "fpe") zero = seven / zero;
  if (what == "ill") __builtin_trap();
}

}  // namespace

int main(int argc, char** argv) { return frame::run(argc, argv, body); }
