/*
 * Runs child processes on pipes, talks to a local control port and reads a process's counters from
 * /proc. A benchmark starts a child with spawn, reads what it prints, and may pass a printed URL
 * through control_port to get the port that control needs. Child has no destructor here, so stop
 * must be called to end the process and close its pipes. Failures come back as empty or zero
 * values, or as no Child.
 */
#include "bench_support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace pravik::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads byte by byte so that nothing after the newline is consumed; later lines stay in the pipe
// for the next call. On end of output or at the deadline, the part read so far is returned.
std::string Child::read_line(std::chrono::milliseconds bound) {
  std::string line;
  const auto until = Clock::now() + bound;
  while (Clock::now() < until) {
    pollfd p{out, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c;
    if (::read(out, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

bool Child::write_line(const std::string& line) {
  const std::string text = line + "\n";
  return in >= 0 && ::write(in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void Child::stop() {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // A second stop then returns at once instead of signalling a process id that may have been
  // reused.
  pid = -1;
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  in = out = -1;
}

std::optional<Child> spawn(std::vector<std::string> args, bool with_stdin) {
  // These pointers refer to the strings in args, which must stay unchanged until posix_spawn has
  // returned.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  int in[2] = {-1, -1};
  // Close-on-exec keeps these ends out of other children, where a stray write end would hold back
  // end of file. The dup2 copies made below do not carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  if (with_stdin && ::pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (with_stdin) {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  Child child;
  if (::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    child.pid = -1;
  }
  // The parent drops its copies of the child's ends; with out[1] still open, reading would never
  // meet end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  child.out = out[0];
  if (with_stdin) {
    ::close(in[0]);
    child.in = in[1];
  }
  if (child.pid <= 0) return std::nullopt;
  return child;
}

std::string control(std::uint16_t port, const std::string& method, const std::string& path,
                    const std::string& body) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return {};
  }
  const std::string request = method + " " + path +
                              " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Content-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::write(fd, request.data() + sent, request.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // An HTTP/1.0 answer sent without keep-alive ends when the server closes, so reading to end of
  // file collects it whole.
  std::string answer;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) answer.append(buf, std::size_t(n));
  ::close(fd);
  const auto head_end = answer.find("\r\n\r\n");
  return head_end == std::string::npos ? std::string() : answer.substr(head_end + 4);
}

std::uint16_t control_port(const std::string& url) {
  const auto colon = url.rfind(':');
  return colon == std::string::npos ? 0
                                    : static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1)));
}

namespace {

// Takes the first match, and "voluntary_ctxt_switches:" is also the tail of the nonvoluntary key.
// The lookup is right because the kernel prints the voluntary line first.
std::uint64_t status_field(const std::string& status, const std::string& key) {
  const auto at = status.find(key + ":");
  return at == std::string::npos ? 0 : std::stoull(status.substr(at + key.size() + 1));
}

}  // namespace

ProcSample sample(pid_t pid) {
  ProcSample s;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const std::string schedstat = read_file(task.path() / "schedstat");
    const std::string status = read_file(task.path() / "status");
    if (schedstat.empty() || status.empty()) continue;  // ended between listing and reading
    // stoull stops at the first space, so only the first schedstat field, the time on a CPU, is
    // added.
    s.cpu_ns += std::stoull(schedstat);
    s.voluntary += status_field(status, "voluntary_ctxt_switches");
    s.involuntary += status_field(status, "nonvoluntary_ctxt_switches");
    s.threads.push_back(std::stoi(task.path().filename().string()));
  }
  std::sort(s.threads.begin(), s.threads.end());
  return s;
}

// An even count gives the upper middle value: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and index 2 holds 3.
Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace pravik::bench
