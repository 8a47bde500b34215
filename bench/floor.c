/* The floor a whole badge_cli run is held to: a static C program that
 * writes the same bytes to the same file with open, write and close, and
 * does nothing else. bench/compare.sh writes floor_bytes.h from a real
 * badge_cli output and builds this with -O2 -static; built with
 * -DFLOOR_RENAME it writes a temporary file and renames it over the
 * target instead, the least that replacing a file safely takes; built with
 * -DFLOOR_STORE_CALLS it makes the system calls a run of badge_cli makes
 * after its start when it replaces its file (the frame's signal set-up,
 * the store's look at the folder, the file and the standard streams, its
 * listing of the folder for leftovers, its hold on the interrupts and the
 * replaced file's identity kept), so that the rest of a run's cost over
 * the floor is the program's own. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "floor_bytes.h" /* kFloorName, kFloorBytes */

#ifdef FLOOR_STORE_CALLS
static void onSignal(int sig) {
  (void)sig;
  _exit(1);
}
#endif

int main(void) {
#if defined(FLOOR_STORE_CALLS)
  static const int kReported[] = {SIGINT, SIGSEGV, SIGABRT, SIGFPE, SIGILL};
  for (unsigned i = 0; i < sizeof kReported / sizeof kReported[0]; ++i) signal(kReported[i], onSignal);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  char temporary[64];
  snprintf(temporary, sizeof temporary, ".%s.tmp-%d-0", kFloorName, (int)getpid());
  struct stat info;
  int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fstat(folder, &info) != 0) return 1;
  int old = openat(folder, kFloorName, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (old < 0) { /* the first run in a fresh folder: nothing to replace yet */
    int made = open(kFloorName, O_WRONLY | O_CREAT | O_EXCL, 0666);
    return made < 0 || write(made, kFloorBytes, sizeof kFloorBytes) != (ssize_t)sizeof kFloorBytes ||
           close(made) != 0;
  }
  if (fstat(old, &info) != 0) return 1;
  fstat(1, &info);
  fstat(2, &info);
  char entries[1024];
  while (getdents64(folder, entries, sizeof entries) > 0) {
  }
  sigset_t held, saved;
  sigemptyset(&held);
  static const int kHeld[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};
  for (unsigned i = 0; i < sizeof kHeld / sizeof kHeld[0]; ++i) sigaddset(&held, kHeld[i]);
  sigprocmask(SIG_BLOCK, &held, &saved);
  int fd = openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  flistxattr(old, NULL, 0);
  flistxattr(fd, NULL, 0);
#elif defined(FLOOR_RENAME)
  static const char kTemporary[] = ".floor.tmp";
  int fd = open(kTemporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
#else
  int fd = open(kFloorName, O_WRONLY | O_CREAT | O_TRUNC, 0666);
#endif
  if (fd < 0) return 1;
  if (write(fd, kFloorBytes, sizeof kFloorBytes) != (ssize_t)sizeof kFloorBytes) return 1;
  if (close(fd) != 0) return 1;
#if defined(FLOOR_STORE_CALLS)
  if (renameat(folder, temporary, folder, kFloorName) != 0) return 1;
  sigprocmask(SIG_SETMASK, &saved, NULL);
  close(old);
  close(folder);
#elif defined(FLOOR_RENAME)
  if (rename(kTemporary, kFloorName) != 0) return 1;
#endif
  return 0;
}
