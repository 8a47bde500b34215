// Windows process running for the tests: runProgram, which the end-to-end
// tests share with POSIX, and runRaw for a command line given byte for byte.
//
// Ctrl-C: a console control event reaches only processes on the same
// console, and a test run under ctest has none. The program is therefore
// started on a console of its own; to send the event this process attaches
// to that console for a moment, ignoring the event itself.
#include "process_win32.hpp"

#include <windows.h>

#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

constexpr DWORD kWaitLimitMs = 60 * 1000;

class Handle {
 public:
  Handle() noexcept = default;
  explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const noexcept { return handle_; }
  HANDLE* out() noexcept { return &handle_; }
  void reset() noexcept {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A pipe whose child end is inherited and whose own end is not.
void makePipe(Handle& readEnd, Handle& writeEnd, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(readEnd.out(), writeEnd.out(), &inherit, 0)) throw std::runtime_error("CreatePipe");
  const HANDLE own = childReads ? writeEnd.get() : readEnd.get();
  SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
}

void readAll(HANDLE pipe, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

void writeAll(HANDLE pipe, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    if (!WriteFile(pipe, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put, nullptr)) return;
    done += put;
  }
}

void sendCtrlC(DWORD processId) {
  SetConsoleCtrlHandler(nullptr, TRUE);  // this process stays deaf to it for good
  FreeConsole();
  if (AttachConsole(processId)) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
  }
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr,
                      nullptr);
  return utf8;
}

std::wstring quoteArgument(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring_view::npos) return std::wstring(arg);
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows: then each doubles.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');  // they stand before the closing quote
  quoted += L'"';
  return quoted;
}

RunResult runRaw(const RawRun& run) {
  Handle inRead, inWrite, outRead, outWrite, errRead, errWrite;
  makePipe(inRead, inWrite, true);
  makePipe(outRead, outWrite, false);
  makePipe(errRead, errWrite, false);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead.get();
  startup.hStdOutput = outWrite.get();
  startup.hStdError = errWrite.get();
  const bool ownConsole = run.ownConsole || run.ctrlCAfter.count() > 0;
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (ownConsole ? CREATE_NEW_CONSOLE : 0);

  const std::wstring program = widen(run.program);
  const std::wstring workingDir = widen(run.workingDir);
  std::wstring commandLine = run.commandLine;  // CreateProcessW may write into it
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                      workingDir.c_str(), &startup, &process)) {
    throw std::runtime_error("CreateProcessW failed for " + run.program + ": " +
                             std::to_string(GetLastError()));
  }
  Handle processHandle(process.hProcess), threadHandle(process.hThread);
  // Only the child may hold its ends, or the reads below never see the end.
  inRead.reset();
  outWrite.reset();
  errWrite.reset();

  RunResult result;
  std::thread outReader([&] { readAll(outRead.get(), result.out); });
  std::thread errReader([&] { readAll(errRead.get(), result.err); });
  writeAll(inWrite.get(), run.input);
  inWrite.reset();

  if (run.ctrlCAfter.count() > 0) {
    std::this_thread::sleep_for(run.ctrlCAfter);
    sendCtrlC(process.dwProcessId);
  }
  if (WaitForSingleObject(processHandle.get(), kWaitLimitMs) != WAIT_OBJECT_0) {
    TerminateProcess(processHandle.get(), 255);
    WaitForSingleObject(processHandle.get(), INFINITE);
    result.status = -1;
  } else {
    DWORD code = 0;
    GetExitCodeProcess(processHandle.get(), &code);
    result.status = static_cast<int>(code);
  }
  outReader.join();
  errReader.join();
  return result;
}

RawRun rawRunOf(const std::string& program, const std::vector<std::string>& args,
                const std::string& workingDir) {
  RawRun run;
  run.program = program;
  run.commandLine = quoteArgument(widen(program));
  for (const std::string& arg : args) run.commandLine += L" " + quoteArgument(widen(arg));
  run.workingDir = workingDir;
  return run;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir, std::chrono::milliseconds signalAfter) {
  RawRun run = rawRunOf(program, args, workingDir);
  run.ctrlCAfter = signalAfter;
  return runRaw(run);
}

}  // namespace testsupport
