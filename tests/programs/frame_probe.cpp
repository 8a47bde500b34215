// A program run by the frame tests: its main body does what its first
// parameter says, so the real start-up, report and exit status are seen.
#include <csignal>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "emblemwright/frame/frame.hpp"

namespace {

void body(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "value") throw failure::ValueError("invalid integer: abc", {"parseInt", 42, "convert.cpp"});
  if (what == "overflow") throw failure::OverflowError("over- or underflow", {"sysFatal", 7, "geometry.cpp"});
  if (what == "io") throw failure::IOError("errno: 2 `No such file or directory`", {"raiseEIO", 0, "io.cpp"});
  if (what == "index") throw failure::IndexError("", {"childAt", 1, "element.cpp"});
  if (what == "oom") throw std::bad_alloc();
  if (what == "sleep") std::this_thread::sleep_for(std::chrono::seconds(20));
  if (what == "segv") std::raise(SIGSEGV);
  if (what == "abort") std::raise(SIGABRT);
}

}  // namespace

int main(int argc, char** argv) { return frame::run(argc, argv, body); }
