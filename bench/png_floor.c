/* The floor for a process per PNG badge: a static C program that copies a
 * finished PNG file (read whole, written whole) and exits, the least any
 * converter started per badge does besides drawing. bench/png_bench.sh
 * builds it with -O2 -static.
 *   png_floor IN.png OUT.png */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char bytes[1 << 20];
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  if (in < 0) return 1;
  ssize_t length = read(in, bytes, sizeof bytes);
  if (length <= 0 || close(in) != 0) return 1;
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return 1;
  if (write(out, bytes, (size_t)length) != length) return 1;
  return close(out) != 0;
}
