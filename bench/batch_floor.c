/* The floor a batch is held to: a C program that stores the same documents
 * under the same names the least way that never leaves a half-written file
 * -- for each, a temporary file created in the folder opened once, written,
 * closed and renamed over the name -- and does nothing else. It reads every
 * document first, from a pack that bench/batch_bench.sh makes of what
 * emblem --batch wrote, so that only the storing is left to time.
 *
 *   batch_floor PACK FOLDER
 *
 * PACK holds, for each badge, the length of its name and of its document
 * as 4-byte little-endian numbers, then the name and the document. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned lengthAt(const unsigned char* p) {
  return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int pack = open(argv[1], O_RDONLY);
  struct stat info;
  if (pack < 0 || fstat(pack, &info) != 0) return 1;
  unsigned char* bytes = malloc((size_t)info.st_size);
  if (bytes == NULL) return 1;
  for (off_t got = 0; got < info.st_size;) {
    ssize_t n = read(pack, bytes + got, (size_t)(info.st_size - got));
    if (n <= 0) return 1;
    got += n;
  }
  close(pack);
  int folder = open(argv[2], O_PATH | O_DIRECTORY);
  if (folder < 0) return 1;
  char name[512], temporary[520];
  for (size_t at = 0; at + 8 <= (size_t)info.st_size;) {
    unsigned nameLength = lengthAt(bytes + at), size = lengthAt(bytes + at + 4);
    at += 8;
    if (nameLength >= sizeof name || at + nameLength + size > (size_t)info.st_size) return 1;
    memcpy(name, bytes + at, nameLength);
    name[nameLength] = '\0';
    at += nameLength;
    snprintf(temporary, sizeof temporary, ".%s.tmp", name);
    int fd = openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
    if (write(fd, bytes + at, size) != (ssize_t)size) return 1;
    if (close(fd) != 0) return 1;
    if (renameat(folder, temporary, folder, name) != 0) return 1;
    at += size;
  }
  return 0;
}
