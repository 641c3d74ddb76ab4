// Idle processes and threads for idle_cpu_bench.mjs: what a desktop puts in the process table. It
// starts <processes> single-threaded child processes and <threads> threads of its own, each blocked
// on a pipe that is never written, prints "ready" once all of them run, and ends (its children with
// it) when its standard input closes (the benchmark ended or died) or when its parent dies.
// Usage: idle_threads <processes> <threads>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int never_written[2];

void wait_on_pipe() {
  char byte = 0;
  while (::read(never_written[0], &byte, 1) != 0) {
  }
}

void* thread_body(void*) {
  wait_on_pipe();
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 0 || std::atoi(argv[2]) < 0) {
    std::fprintf(stderr, "usage: idle_threads <processes> <threads>\n");
    return 2;
  }
  const pid_t self = ::getpid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1) return 1;  // the parent was already gone
  if (::pipe(never_written) != 0) return 1;
  for (int i = std::atoi(argv[1]); i > 0; --i) {
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != self) std::_Exit(0);
      ::close(STDIN_FILENO);
      ::close(STDOUT_FILENO);
      wait_on_pipe();
      std::_Exit(0);
    }
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);  // thousands of them: keep the memory small
  for (int i = std::atoi(argv[2]); i > 0; --i) {
    pthread_t thread;
    if (pthread_create(&thread, &attr, thread_body, nullptr) != 0) {
      std::perror("pthread_create");
      return 1;
    }
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  std::_Exit(0);
}
