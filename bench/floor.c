/* The floor a whole badge_cli run is held to: a static C program that
 * writes the same bytes to the same file with open, write and close, and
 * does nothing else. bench/compare.sh writes floor_bytes.h from a real
 * badge_cli output and builds this with -O2 -static. */
#include <fcntl.h>
#include <unistd.h>

#include "floor_bytes.h" /* kFloorName, kFloorBytes */

int main(void) {
  int fd = open(kFloorName, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return 1;
  if (write(fd, kFloorBytes, sizeof kFloorBytes) != (ssize_t)sizeof kFloorBytes) return 1;
  return close(fd) != 0;
}
