/* The floor a whole badge_cli run is held to: a static C program that
 * writes the same bytes to the same file with open, write and close, and
 * does nothing else. bench/compare.sh writes floor_bytes.h from a real
 * badge_cli output and builds this with -O2 -static; built with
 * -DFLOOR_RENAME it writes a temporary file and renames it over the
 * target instead, the least that replacing a file safely takes. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "floor_bytes.h" /* kFloorName, kFloorBytes */

int main(void) {
#ifdef FLOOR_RENAME
  static const char kTemporary[] = ".floor.tmp";
  int fd = open(kTemporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
#else
  int fd = open(kFloorName, O_WRONLY | O_CREAT | O_TRUNC, 0666);
#endif
  if (fd < 0) return 1;
  if (write(fd, kFloorBytes, sizeof kFloorBytes) != (ssize_t)sizeof kFloorBytes) return 1;
  if (close(fd) != 0) return 1;
#ifdef FLOOR_RENAME
  if (rename(kTemporary, kFloorName) != 0) return 1;
#endif
  return 0;
}
