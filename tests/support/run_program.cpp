// POSIX process running for the end-to-end tests.
#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {
namespace {

// Does one read per call, so runProgram can alternate between the pipes. A result of 0 means every
// write end is closed; an interrupted read leaves `open` set for another try.
void drain(int fd, std::string& into, bool& open) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    open = false;
  }
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir, std::chrono::milliseconds signalAfter) {
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // The directory changes before execv, so a relative `program` is looked up from workingDir.
    // _exit leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    if (::chdir(workingDir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  RunResult result;
  bool outOpen = true, errOpen = true, signalled = signalAfter.count() == 0;
  const auto deadline = std::chrono::steady_clock::now() + signalAfter;
  // Both pipes are read in one loop because a child blocked on a full pipe would never finish. End
  // of file can come only because the parent closed its own write ends above.
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // Until the signal is sent, poll wakes every 10 ms to check the deadline; afterwards, or with
    // signalAfter 0, it waits without limit.
    const int wait = signalled ? -1 : 10;
    if (::poll(fds, 2, wait) < 0 && errno != EINTR) break;
    // A closed pipe with nothing left may report POLLHUP alone, and drain must still run to clear
    // the flag.
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) drain(outPipe[0], result.out, outOpen);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) drain(errPipe[0], result.err, errOpen);
    if (!signalled && std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGINT);
      signalled = true;
    }
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGINT, signal 2, gives 130.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace testsupport
