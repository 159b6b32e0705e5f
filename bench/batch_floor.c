/* The floor of a batch tool's speed, and the timer the speed scripts use.
 *
 *   batch_floor copy IN_BYTES OUT_BYTES OUT_DIR FILE...
 *     For each FILE, one thread: open, read up to IN_BYTES, close; create
 *     OUT_DIR/<name>.OUT, write OUT_BYTES of what was read, close. No
 *     conversion, no temporary file: the least any tool doing the same job
 *     in plain system calls can cost.
 *   batch_floor time COMMAND ARG...
 *     Runs COMMAND and prints "WALL CPU" in seconds, CPU being user and
 *     system time of the command and everything it waited for.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds(struct timeval tv) { return (double)tv.tv_sec + (double)tv.tv_usec / 1e6; }

static int timed(char **argv) {
  struct timespec t0, t1;
  struct rusage use;
  int status = 0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  if (wait4(pid, &status, 0, &use) < 0) return 1;
  clock_gettime(CLOCK_MONOTONIC, &t1);
  printf("%.6f %.6f\n", (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9,
         seconds(use.ru_utime) + seconds(use.ru_stime));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

static int copy(size_t in_bytes, size_t out_bytes, const char *out, int count, char **files) {
  static char buffer[1 << 24];
  char name[4096];
  if (in_bytes > sizeof buffer || out_bytes > sizeof buffer) return 2;
  for (int i = 0; i < count; ++i) {
    int fd = open(files[i], O_RDONLY);
    if (fd < 0) return 1;
    ssize_t n = read(fd, buffer, in_bytes);
    close(fd);
    if (n < 0) return 1;
    const char *base = strrchr(files[i], '/');
    base = base ? base + 1 : files[i];
    const char *dot = strrchr(base, '.');
    int stem = dot ? (int)(dot - base) : (int)strlen(base);
    snprintf(name, sizeof name, "%s/%.*s.OUT", out, stem, base);
    fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return 1;
    if (write(fd, buffer, out_bytes) != (ssize_t)out_bytes) return 1;
    close(fd);
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc >= 3 && strcmp(argv[1], "time") == 0) return timed(argv + 2);
  if (argc >= 5 && strcmp(argv[1], "copy") == 0)
    return copy((size_t)atol(argv[2]), (size_t)atol(argv[3]), argv[4], argc - 5, argv + 5);
  fprintf(stderr, "usage: batch_floor copy IN_BYTES OUT_BYTES OUT_DIR FILE...\n"
                  "       batch_floor time COMMAND ARG...\n");
  return 2;
}
