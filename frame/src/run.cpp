// Start-up, one run of the main body, and the way out: a failure that the
// body did not handle itself ends here, in the report, never in an abort.
#include <csignal>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "emblemwright/frame/frame.hpp"
#include "platform.hpp"

namespace frame {
namespace {

// Signal messages are fixed arrays so the handler needs no allocation.
constexpr char kSigInt[] = "SIGINT: Interrupted by Ctrl-C.\n";
constexpr char kSigSegv[] = "SIGSEGV: Illegal storage access. (Attempt to read from nil?)\n";
constexpr char kSigAbrt[] = "SIGABRT: Abnormal termination.\n";
constexpr char kSigFpe[] = "SIGFPE: Arithmetic error.\n";
constexpr char kSigIll[] = "SIGILL: Illegal operation.\n";
constexpr char kOutOfMemory[] = "out of memory";

template <std::size_t N>
void say(const char (&text)[N]) noexcept {
  internal::writeToStderr(text, N - 1);
}

extern "C" void signalHandler(int sig) {
  switch (sig) {
    case SIGINT: say(kSigInt); break;
    case SIGSEGV: say(kSigSegv); break;
    case SIGABRT: say(kSigAbrt); break;
    case SIGFPE: say(kSigFpe); break;
    case SIGILL: say(kSigIll); break;
    default: break;
  }
  internal::exitNow(kExitFailure);
}

void installSignalHandlers(Interrupts interrupts) noexcept {
  // The order is part of the start-up sequence.
  for (int sig : {SIGINT, SIGSEGV, SIGABRT, SIGFPE, SIGILL}) {
    if (sig != SIGINT || interrupts == Interrupts::reported) std::signal(sig, signalHandler);
  }
}

void reportAndLeave(std::string_view report) noexcept {
  showErrorMessage(report);
  std::fflush(stderr);
}

}  // namespace

int run(int argc, char** argv, Body body) noexcept { return run(argc, argv, body, Interrupts::reported); }

int run(int argc, char** argv, Body body, Interrupts interrupts) noexcept {
  installSignalHandlers(interrupts);
  internal::setUpConsole();
  try {
    body(argc, argv);
    return kExitSuccess;
  } catch (const failure::Failure& failure) {
    try {
      reportAndLeave(formatReport(failure));
    } catch (const std::bad_alloc&) {
      say(kOutOfMemory);
    }
  } catch (const std::bad_alloc&) {
    say(kOutOfMemory);
  } catch (const std::length_error&) {
    // A size beyond what a string can hold is a memory request that cannot
    // be met, never a different kind of problem for the user.
    say(kOutOfMemory);
  } catch (const std::exception& other) {
    // Not raised by the system itself; still report it rather than abort.
    try {
      reportAndLeave(formatReport("Defect", other.what(), nullptr));
    } catch (const std::bad_alloc&) {
      say(kOutOfMemory);
    }
  }
  return kExitFailure;
}

}  // namespace frame
