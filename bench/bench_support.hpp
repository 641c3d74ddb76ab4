#pragma once
// What the benchmarks share: child processes on pipes, the fake's plain-HTTP control channel, and
// the CPU time and context switches of a process read from /proc.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pravik::bench {

std::string read_file(const std::string& path);

// A child with its standard output (and, when asked, its standard input) on a pipe; standard
// error is inherited.
struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of its stdout
  int in = -1;   // write end of its stdin, or -1 (then it reads /dev/null)

  // The next line it prints, within the bound; empty when none came.
  std::string read_line(std::chrono::milliseconds bound);
  bool write_line(const std::string& line);
  // SIGTERM, then waits for it.
  void stop();
};

std::optional<Child> spawn(std::vector<std::string> args, bool with_stdin = false);

// One plain HTTP/1.0 request to a fake's control channel on 127.0.0.1; the body of the answer
// (empty when there was none).
std::string control(std::uint16_t port, const std::string& method, const std::string& path,
                    const std::string& body = "");

// The port of a control URL "http://127.0.0.1:N".
std::uint16_t control_port(const std::string& url);

// All threads of one process together, from /proc/<pid>/task/*: time on a CPU (schedstat, in
// nanoseconds) and context switches. A thread that ends between two samples takes its share with
// it, so `threads` is kept to check that the set stayed the same.
struct ProcSample {
  std::uint64_t cpu_ns = 0;
  std::uint64_t voluntary = 0;
  std::uint64_t involuntary = 0;
  std::vector<int> threads;
};

ProcSample sample(pid_t pid);

// The median and the extremes of a few measurements.
struct Spread {
  double median = 0;
  double min = 0;
  double max = 0;
};

Spread spread_of(std::vector<double> values);

}  // namespace pravik::bench
