// Latency of one champion-select session event: from the control request that makes the fake
// League Client send it to the "champ-select:update" payload reaching the event function, for a
// 10-player session document. A minimal Node.js handler on the same fake and documents runs in
// the same process tree right after; the two medians and their ratio are printed.
// Usage: lcu_ws_bench <node> <fake.mjs> <baseline.mjs> <session fixture .json> <work dir>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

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
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/lcu/lcu_client.hpp"
#include "commands/lcu_ws/ws_task.hpp"

extern char** environ;

namespace {

namespace bj = boost::json;
using Clock = std::chrono::steady_clock;
constexpr int iterations = 200;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

pid_t spawn(std::vector<std::string> args, int* stdout_fd) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  *stdout_fd = out[0];
  return pid;
}

// The first line the child prints, within the bound.
std::string read_line(int fd, std::chrono::seconds bound) {
  std::string line;
  const auto until = Clock::now() + bound;
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char c;
    if (::read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

// One plain HTTP/1.0 request to the fake's control channel; the body of the answer.
std::string control(std::uint16_t port, const std::string& method, const std::string& path,
                    const std::string& body = "") {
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
  std::string answer;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) answer.append(buf, std::size_t(n));
  ::close(fd);
  const auto head_end = answer.find("\r\n\r\n");
  return head_end == std::string::npos ? std::string() : answer.substr(head_end + 4);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: lcu_ws_bench <node> <fake.mjs> <baseline.mjs> <session.json> <work dir>\n";
    return 2;
  }
  const std::string node = argv[1], fake = argv[2], baseline = argv[3], fixture = argv[4],
                    work = argv[5];
  bj::value session = bj::parse(read_file(fixture)).at("session");
  const std::string session_file = work + "/bench_session.json";
  std::ofstream(session_file) << bj::serialize(session);

  int fake_out = -1;
  const pid_t fake_pid = spawn({node, fake, "league", "--pki-dir", work + "/pki", "--parent-pid",
                                std::to_string(::getpid()), "--max-seconds", "300", "--quiet"},
                               &fake_out);
  const std::string ready = fake_pid > 0 ? read_line(fake_out, std::chrono::seconds(30)) : "";
  if (ready.empty()) {
    std::cerr << "the fake League Client did not start\n";
    return 1;
  }
  const auto info = bj::parse(ready).as_object();
  const auto port = static_cast<std::uint16_t>(info.at("port").to_number<int>());
  const std::string token(info.at("token").as_string());
  const std::string ca(info.at("lcuCaFile").as_string());
  const auto control_port =
      static_cast<std::uint16_t>(std::stoi(std::string(info.at("control").as_string()).substr(17)));
  pravik::lcu::install_root_cert(read_file(ca));
  control(control_port, "POST", "/state",
          bj::serialize(bj::object{{"phase", "ChampSelect"}, {"emit", false}}));

  std::mutex m;
  std::condition_variable cv;
  std::uint64_t updates = 0;
  Clock::time_point reached;
  auto emit = [&](std::string, bj::value) {
    const auto now = Clock::now();
    {
      std::lock_guard lock(m);
      reached = now;
      ++updates;
    }
    cv.notify_all();
  };
  pravik::lcu_ws::Diagnostics quiet{.error_line = [](std::string_view) {},
                                    .ws_error = [](std::string_view, std::string_view) {},
                                    .error = [](std::string_view, std::string_view) {}};
  pravik::net::Runtime runtime;
  auto task = pravik::lcu_ws::spawn_ws_task(
      runtime, emit, std::make_shared<pravik::champ_select::ChampSelectState>(), {port, token},
      {.diagnostics = quiet});

  // Subscribed and hydrated once the first (hydrated) snapshot is out.
  {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return updates > 0; })) {
      std::cerr << "the task did not connect\n";
      return 1;
    }
  }
  auto& my_team = session.at("myTeam").as_array();
  bj::object* me = nullptr;
  for (auto& cell : my_team)
    if (cell.at("cellId") == session.at("localPlayerCellId")) me = &cell.as_object();
  std::vector<double> native_us;
  for (int i = 0; i < iterations; ++i) {
    (*me)["championPickIntent"] = i % 2 == 0 ? 236 : 61;
    const std::string body =
        bj::serialize(bj::object{{"uri", "/lol-champ-select/v1/session"}, {"data", session}});
    std::uint64_t before;
    {
      std::lock_guard lock(m);
      before = updates;
    }
    const auto t0 = Clock::now();
    control(control_port, "POST", "/event", body);
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return updates > before; })) {
      std::cerr << "no update within 5 s\n";
      return 1;
    }
    native_us.push_back(std::chrono::duration<double, std::micro>(reached - t0).count());
  }
  task.abort();
  task.handle().wait_for(std::chrono::seconds(5));

  int base_out = -1;
  const pid_t base_pid = spawn({node, baseline, std::to_string(control_port), std::to_string(port),
                                token, ca, session_file, std::to_string(iterations)},
                               &base_out);
  const std::string base_line = base_pid > 0 ? read_line(base_out, std::chrono::seconds(60)) : "";
  if (base_pid > 0) ::waitpid(base_pid, nullptr, 0);
  ::kill(fake_pid, SIGTERM);
  ::waitpid(fake_pid, nullptr, 0);
  if (base_line.empty()) {
    std::cerr << "the Node.js baseline gave no result\n";
    return 1;
  }
  const double native = median(native_us);
  const double node_us = std::stod(base_line);
  std::printf("lcu_ws session event -> champ-select:update, 10-player session, %d events\n",
              iterations);
  std::printf("  native median: %.1f us\n  node   median: %.1f us\n  ratio native/node: %.2f\n",
              native, node_us, native / node_us);
  return 0;
}
