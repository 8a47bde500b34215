/* Runs a program and prints its peak resident set and page faults, for
 * bench/compare.sh: "KIB FAULTS" on stdout, the program's own output
 * discarded. The peak comes from wait4, and the kernel counts in it the
 * memory of the process that was replaced by exec as well, so the program
 * must be started from something small: this static program, forked, not a
 * script interpreter or a vfork that borrows its memory. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  printf("%ld %ld\n", usage.ru_maxrss, usage.ru_minflt + usage.ru_majflt);
  return 0;
}
