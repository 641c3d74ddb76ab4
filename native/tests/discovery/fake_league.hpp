// Starts the fake League Client (tests/fakes) for a test: its ready line, its control channel,
// and its end. The fake ends itself when this process goes away.
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pravik::testing {

namespace fs = std::filesystem;
namespace json = boost::json;

// A private folder under the sandbox's TMPDIR, removed with the object.
class TempDir {
 public:
  TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp ? tmp : "/tmp") + "/pravik-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
  }
  ~TempDir() {
    std::error_code ignored;  // a leftover folder in the sandbox does no harm
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FakeLeague {
  static std::string random_hex_token() {
    std::random_device rd;
    std::string out;
    for (int i = 0; i < 16; ++i) out += "0123456789abcdef"[rd() % 16];
    return out;
  }

 public:
  // Starts `fake.mjs league` with the extra options; throws when it does not get ready.
  FakeLeague(const fs::path& pki_dir, const std::vector<std::string>& extra) {
    const char* node = std::getenv("PRAVIK_NODE");
    const char* fake = std::getenv("PRAVIK_FAKE");
    if (!node || !fake) throw std::runtime_error("PRAVIK_NODE and PRAVIK_FAKE must be set");
    std::vector<std::string> args{node, fake, "league", "--pki-dir", pki_dir.string(),
                                  "--parent-pid", std::to_string(::getpid()), "--max-seconds",
                                  "120", "--quiet",
                                  // The fake's own random token may begin with "-", which its
                                  // option parser then refuses; a hex token never does.
                                  "--token", random_hex_token()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int spawned = ::posix_spawn(&launcher_, node, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      throw std::runtime_error("cannot start the fake League Client");
    }
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c;
      if (::read(out[0], &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    ::close(out[0]);
    if (line.empty()) {
      stop();
      throw std::runtime_error("the fake League Client printed no ready line");
    }
    info_ = json::parse(line).as_object();
    control_port_ = std::stoi(std::string(info_.at("control").as_string()).substr(17));
  }

  ~FakeLeague() { stop(); }
  FakeLeague(const FakeLeague&) = delete;
  FakeLeague& operator=(const FakeLeague&) = delete;

  const json::object& info() const { return info_; }
  std::uint16_t port() const { return static_cast<std::uint16_t>(info_.at("port").as_int64()); }
  std::string token() const { return std::string(info_.at("token").as_string()); }
  int client_pid() const { return static_cast<int>(info_.at("pid").as_int64()); }
  std::string root_pem() const { return read_text(std::string(info_.at("lcuCaFile").as_string())); }

  // One request to the control channel; the answer's body as JSON (null when empty).
  json::value control(const std::string& method, const std::string& path,
                      const json::value& body = nullptr) const {
    const std::string payload = body.is_null() ? "" : json::serialize(body);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(control_port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      throw std::runtime_error("control channel refused");
    }
    // HTTP/1.0: the answer comes whole and the connection closes after it.
    const std::string request = method + " " + path +
                                " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Content-Length: " +
                                std::to_string(payload.size()) + "\r\n\r\n" + payload;
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::write(fd, request.data() + sent, request.size() - sent);
      if (n <= 0) break;
      sent += std::size_t(n);
    }
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) answer.append(buf, std::size_t(n));
    ::close(fd);
    const auto head_end = answer.find("\r\n\r\n");
    if (head_end == std::string::npos) throw std::runtime_error("bad control answer");
    const std::string rest = answer.substr(head_end + 4);
    return rest.empty() ? json::value(nullptr) : json::parse(rest);
  }

  // Polls the control channel until pred holds for the answer, for at most ten seconds.
  template <class Pred>
  bool wait_for(const std::string& path, Pred pred) const {
    for (int i = 0; i < 200; ++i) {
      if (pred(control("GET", path))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Ends the launcher, which ends the client.
  void stop() {
    if (launcher_ <= 0) return;
    ::kill(launcher_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(launcher_, nullptr, WNOHANG) == launcher_) {
        launcher_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(launcher_, SIGKILL);
    ::waitpid(launcher_, nullptr, 0);
    launcher_ = 0;
  }

 private:
  pid_t launcher_ = 0;
  json::object info_;
  int control_port_ = 0;
};

}  // namespace pravik::testing
