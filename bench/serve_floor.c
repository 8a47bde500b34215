/* The floor for bench/serve_bench.sh: the least a server on this transport
 * can do per request, against which `emblem serve` is reported as a ratio.
 * THREADS threads, each with a listener of its own on one port
 * (SO_REUSEPORT) and an epoll loop; every request head that ends (an empty
 * line) is answered with the bytes of RESPONSE_FILE, whatever it asked. No
 * parsing, no routes, no timers, no logs, no drawing: what is left is the
 * kernel's TCP path on loopback and the system calls any server makes.
 *
 *   serve_floor THREADS RESPONSE_FILE
 *
 * Prints "listening on 127.0.0.1:PORT" and serves until killed. Linux only.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

static char* response;
static size_t responseSize;
static int port;

/* Where each connection is in matching "\r\n\r\n"; indexed by descriptor. */
static unsigned char* matched;
static int maxDescriptors = 1 << 16;

static int listener(int wantedPort) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  struct sockaddr_in a = {0};
  a.sin_family = AF_INET;
  a.sin_port = htons((unsigned short)wantedPort);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, (struct sockaddr*)&a, sizeof a) != 0 || listen(fd, 4096) != 0) {
    perror("listen");
    exit(1);
  }
  socklen_t size = sizeof a;
  getsockname(fd, (struct sockaddr*)&a, &size);
  port = ntohs(a.sin_port);
  return fd;
}

static void writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= (size_t)n;
  }
}

/* Answers every head that ended in `bytes`; a head may span reads. */
static void answer(int fd, const char* bytes, size_t size) {
  static const char kEnd[] = "\r\n\r\n";
  unsigned char state = matched[fd];
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == kEnd[state]) {
      if (++state == 4) {
        writeAll(fd, response, responseSize);
        state = 0;
      }
    } else {
      state = bytes[i] == '\r' ? 1 : 0;
    }
  }
  matched[fd] = state;
}

static void* loop(void* arg) {
  const int lfd = (int)(long)arg;
  const int ep = epoll_create1(0);
  struct epoll_event ev = {.events = EPOLLIN, .data.fd = lfd};
  epoll_ctl(ep, EPOLL_CTL_ADD, lfd, &ev);
  struct epoll_event events[256];
  char buffer[65536];
  for (;;) {
    const int n = epoll_wait(ep, events, 256, -1);
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == lfd) {
        int c;
        while ((c = accept4(lfd, NULL, NULL, 0)) >= 0) {
          if (c >= maxDescriptors) {
            close(c);
            continue;
          }
          const int one = 1;
          setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          matched[c] = 0;
          struct epoll_event cev = {.events = EPOLLIN, .data.fd = c};
          epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
        }
        continue;
      }
      /* Readable: the read cannot block, though the socket is blocking,
       * so a full send buffer makes the write wait rather than spin. */
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fd);
        continue;
      }
      answer(fd, buffer, (size_t)got);
    }
  }
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: serve_floor THREADS RESPONSE_FILE\n");
    return 2;
  }
  const int threads = atoi(argv[1]);
  FILE* f = fopen(argv[2], "rb");
  if (f == NULL || threads < 1) {
    perror(argv[2]);
    return 2;
  }
  response = malloc(1 << 20);
  responseSize = fread(response, 1, 1 << 20, f);
  fclose(f);
  matched = calloc((size_t)maxDescriptors, 1);
  int first = listener(0);
  for (int t = 1; t < threads; ++t) {
    pthread_t id;
    pthread_create(&id, NULL, loop, (void*)(long)listener(port));
  }
  printf("listening on 127.0.0.1:%d\n", port);
  fflush(stdout);
  loop((void*)(long)first);
  return 0;
}
