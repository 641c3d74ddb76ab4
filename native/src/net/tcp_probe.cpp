/*
 * Makes one TCP connection attempt to a numeric address and reports only whether it was accepted,
 * sending no data. The address text picks the socket family, a non-blocking connect starts the
 * attempt, and a poll loop waits for its outcome until a fixed deadline.
 */
#include "net/tcp_probe.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pravik::net {

namespace {

// Sole owner of the descriptor, so every return path of the probe closes it; a copy would close it
// twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

Error os_error(std::string_view what, int code) {
  return Error{std::string(what) + ": " + std::strerror(code)};
}

}  // namespace

Result<void> tcp_probe(std::string_view address, std::uint16_t port,
                       std::chrono::milliseconds timeout) {
  const std::string host(address);
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof *v4;
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof *v6;
  } else {
    return Error{"invalid address \"" + host + "\""};
  }

  // Non-blocking, so connect returns at once with EINPROGRESS and the poll below bounds the wait
  // instead of the kernel's own connect time-out.
  Fd fd(::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return os_error("socket", errno);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&storage), length) == 0) return {};
  if (errno != EINPROGRESS) return os_error("connect", errno);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Rounded up: with 0.4 ms left this polls for 1 ms, where truncation to 0 would report a
    // time-out early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Error{"connect timed out"};
    pollfd p{fd.get(), POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;  // a signal only shortens the wait
    if (ready < 0) return os_error("poll", errno);
    if (ready == 0) continue;  // the loop head decides whether time is up
    int error = 0;
    socklen_t size = sizeof error;
    // A refused connect also wakes the poll, so only SO_ERROR tells success (0) from failure.
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
      return os_error("getsockopt", errno);
    }
    if (error != 0) return os_error("connect", error);
    return {};
  }
}

}  // namespace pravik::net
