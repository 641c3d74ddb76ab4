/*
 * Runs a fake server as a child process and talks to it over HTTP on the loopback address. start()
 * spawns the child, waits for one JSON line on its stdout and takes the control port from it;
 * port(), text() and read_file() then read from that stored object. control() sends requests
 * through plain_http(), and call(), wait_for() and log() build on it. stop() uses the pid and
 * control port that start() stored, and the destructor calls it, so a start that fails halfway is
 * cleaned up the same way.
 */
#include "support/fake_process.hpp"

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

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pravik::test {

namespace bj = boost::json;
using namespace std::chrono_literals;

namespace {

constexpr auto ready_timeout = 60s;

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Joins the chunks of a body. For "4\r\nabcd\r\n0\r\n\r\n" the first size line ends at 1 and gives
// 4, the data starts at 3, and 3 + 4 + 2 = 9 is the next size line, whose 0 ends the body.
Result<std::string> dechunk(std::string_view body) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const auto eol = body.find("\r\n", at);
    if (eol == std::string_view::npos) return fail("malformed chunked body");
    // Sizes are hexadecimal, and strtoul stops at the first other character, so a chunk extension
    // after a semicolon is passed over.
    const std::size_t size =
        std::strtoul(std::string(body.substr(at, eol - at)).c_str(), nullptr, 16);
    at = eol + 2;
    if (size == 0) return out;
    if (at + size > body.size()) return fail("truncated chunked body");
    out.append(body.substr(at, size));
    at += size + 2;
  }
}

// Waits up to `timeout` for the child to end; true when it has been reaped.
bool reap(pid_t pid, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as ended. The deadline is
    // tested after this, so even a zero timeout makes one attempt.
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace

Result<PlainReply> plain_http(std::uint16_t port, std::string_view method, std::string_view path,
                              const std::optional<std::string>& json_body) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The limit holds for each send or receive, not for the exchange as a whole: a peer silent for
  // 30 seconds ends the request with an error instead of hanging the test.
  timeval tv{.tv_sec = 30, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    return fail(std::string("connect: ") + std::strerror(errno));
  }

  std::string req(method);
  req += ' ';
  req += path;
  // Connection: close makes the server hang up after its reply, and that end of stream is what
  // stops the receive loop below.
  req += " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n";
  if (json_body) {
    req +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(json_body->size()) +
        "\r\n\r\n" + *json_body;
  } else {
    req += "Content-Length: 0\r\n\r\n";
  }
  // send may take only part of the request, so the loop goes on from what was accepted.
  // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would kill the test
  // program.
  for (std::size_t sent = 0; sent < req.size();) {
    const ssize_t n = ::send(fd, req.data() + sent, req.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return fail(std::string("send: ") + std::strerror(errno));
    sent += std::size_t(n);
  }
  std::string raw;
  char buf[16384];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0) return fail(std::string("recv: ") + std::strerror(errno));
    if (n == 0) break;
    raw.append(buf, std::size_t(n));
  }

  const auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos || raw.compare(0, 5, "HTTP/") != 0) {
    return fail("malformed reply from control channel");
  }
  PlainReply reply;
  // In "HTTP/1.1 200 OK" the first space is at 8, so atoi starts at 9 and reads 200 up to the next
  // space.
  reply.status = unsigned(std::atoi(raw.c_str() + raw.find(' ') + 1));
  // Header names are case-insensitive, so the search runs on a lowered copy; the body is cut from
  // the raw text and keeps its case.
  const std::string head = lower(std::string_view(raw).substr(0, head_end));
  std::string body = raw.substr(head_end + 4);
  if (head.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
    auto decoded = dechunk(body);
    if (!decoded) return std::move(decoded).take_error();
    body = std::move(*decoded);
  }
  reply.body = std::move(body);
  return reply;
}

Result<std::unique_ptr<FakeProcess>> FakeProcess::start(const Options& options) {
  const char* node = std::getenv("PRAVIK_NODE");
  const char* fake = std::getenv("PRAVIK_FAKE");
  if (node == nullptr || fake == nullptr) return fail("PRAVIK_NODE or PRAVIK_FAKE is not set");

  std::vector<std::string> args = {node,
                                   fake,
                                   options.kind,
                                   "--pki-dir",
                                   options.pki_dir.string(),
                                   "--parent-pid",
                                   std::to_string(::getpid()),
                                   "--max-seconds",
                                   std::to_string(options.max_seconds.count()),
                                   "--quiet"};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // Both ends close on exec; the child keeps just the copy that dup2 puts on its stdout, since
  // dup2 clears that flag.
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Created before the spawn so that each later failure return destroys it, which stops the child
  // and closes the pipe.
  std::unique_ptr<FakeProcess> p(new FakeProcess());
  const int rc = ::posix_spawn(&p->pid_, node, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's write end is closed by now. Were it still open, read would never report the end
  // of the stream when the child dies early.
  p->stdout_fd_ = out[0];
  if (rc != 0) {
    // A failed spawn leaves the pid unspecified; -1 keeps stop() from waiting for or signalling
    // some other process.
    p->pid_ = -1;
    return fail(std::string("cannot start node: ") + std::strerror(rc));
  }

  // The ready line: the first line on stdout.
  std::string line;
  const auto until = std::chrono::steady_clock::now() + ready_timeout;
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left <= 0ms) return fail("the " + options.kind + " fake sent no ready line in time");
    pollfd pfd{.fd = p->stdout_fd_, .events = POLLIN, .revents = 0};
    // A timeout or an interrupted poll goes back to the top, where the time left decides whether
    // to give up.
    if (::poll(&pfd, 1, int(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(p->stdout_fd_, buf, sizeof buf);
    if (n <= 0) return fail("the " + options.kind + " fake ended before it was ready");
    line.append(buf, std::size_t(n));
  }
  line.resize(line.find('\n'));
  boost::system::error_code ec;
  bj::value ready = bj::parse(line, ec);
  if (ec || !ready.is_object()) return fail("unreadable ready line: " + line);
  p->info_ = std::move(ready.get_object());

  const std::string control = p->text("control");
  const auto colon = control.rfind(':');
  if (control.rfind("http://127.0.0.1:", 0) != 0 || colon == std::string::npos) {
    return fail("unexpected control url: " + control);
  }
  p->control_port_ = std::uint16_t(std::atoi(control.c_str() + colon + 1));
  return p;
}

FakeProcess::~FakeProcess() {
  stop();
}

std::uint16_t FakeProcess::port(std::string_view key) const {
  const auto* v = info_.if_contains(key);
  return v != nullptr && v->is_int64() ? std::uint16_t(v->get_int64()) : 0;
}

std::string FakeProcess::text(std::string_view key) const {
  const auto* v = info_.if_contains(key);
  return v != nullptr && v->is_string() ? std::string(v->get_string()) : std::string();
}

Result<std::string> FakeProcess::read_file(std::string_view key) const {
  const std::string path = text(key);
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + std::string(key) + " (" + path + ")");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Result<bj::value> FakeProcess::control(std::string_view method, std::string_view path,
                                       const std::optional<bj::value>& body) {
  std::optional<std::string> text;
  if (body) text = bj::serialize(*body);
  auto reply = plain_http(control_port_, method, path, text);
  if (!reply) return std::move(reply).take_error();
  if (reply->status < 200 || reply->status > 299) {
    return fail("control " + std::string(method) + " " + std::string(path) + " answered " +
                std::to_string(reply->status) + ": " + reply->body);
  }
  if (reply->body.empty()) return bj::value(nullptr);
  boost::system::error_code ec;
  bj::value v = bj::parse(reply->body, ec);
  if (ec) return bj::value(bj::string(reply->body));  // a text answer
  return v;
}

bj::value FakeProcess::call(std::string_view method, std::string_view path,
                            const std::optional<bj::value>& body) {
  auto v = control(method, path, body);
  if (!v) throw std::runtime_error(v.error());
  return std::move(*v);
}

bool FakeProcess::wait_for(std::string_view path, const std::function<bool(const bj::value&)>& pred,
                           std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // A failed request counts as not there yet, so polling rides over it until the deadline. The
    // path is asked at least once, even with a zero timeout.
    if (auto v = control("GET", path); v && pred(*v)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Result<bj::array> FakeProcess::log(std::string_view query) {
  std::string path = "/log";
  if (!query.empty()) {
    path += '?';
    path += query;
  }
  auto v = control("GET", path);
  if (!v) return std::move(v).take_error();
  if (v->is_array()) return std::move(v->get_array());
  if (v->is_object()) {
    if (auto* entries = v->get_object().if_contains("entries"); entries && entries->is_array()) {
      return std::move(entries->get_array());
    }
  }
  return fail("unexpected log answer: " + bj::serialize(*v));
}

// Asks first, then escalates: up to 10 s after the shutdown request, 5 s after SIGTERM and 5 s
// after SIGKILL. Resetting pid_ and stdout_fd_ makes a second call, such as the destructor's after
// an explicit stop, do nothing.
void FakeProcess::stop() {
  if (pid_ > 0) {
    (void)plain_http(control_port_, "POST", "/shutdown");  // it may be gone already
    if (!reap(pid_, 10s)) {
      ::kill(pid_, SIGTERM);
      if (!reap(pid_, 5s)) {
        ::kill(pid_, SIGKILL);
        reap(pid_, 5s);
      }
    }
    pid_ = -1;
  }
  if (stdout_fd_ >= 0) {
    ::close(stdout_fd_);
    stdout_fd_ = -1;
  }
}

}  // namespace pravik::test
