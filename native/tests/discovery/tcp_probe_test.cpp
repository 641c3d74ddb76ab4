// The port probe against loopback listeners: accepting, refusing, and one whose queue is full.
#include "net/tcp_probe.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace pravik::net {
namespace {

using namespace std::chrono_literals;

// A loopback listener on a free port; never accepts.
struct Listener {
  explicit Listener(int backlog) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd, backlog), 0);
    // The bind above left the port at 0, so the kernel picked a free one; getsockname reads it
    // back for the tests to connect to.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~Listener() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  std::uint16_t port = 0;
};

TEST(TcpProbe, SucceedsWhileAPortAccepts) {
  Listener listener(16);
  EXPECT_TRUE(tcp_probe("127.0.0.1", listener.port, 250ms).has_value());
}

TEST(TcpProbe, FailsOnAClosedPort) {
  std::uint16_t port = 0;
  {
    // The inner block ends the listener before the probe runs. The port number was free a moment
    // ago and now has nothing listening on it, so the connection is refused.
    Listener gone(1);
    port = gone.port;
  }
  const auto r = tcp_probe("127.0.0.1", port, 250ms);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("connect"), std::string::npos) << r.error();
}

TEST(TcpProbe, TimesOutWhenTheHandshakeGetsNoAnswer) {
  // A listener whose accept queue is full drops further connection requests unanswered.
  Listener listener(0);
  std::vector<int> fillers;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(listener.port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Four connections are more than a backlog of 0 takes. The sockets are non-blocking, so those
  // that get no answer pend without holding up this loop, and they stay open to keep the queue
  // full during the probe.
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);  // completes or pends
    fillers.push_back(fd);
  }
  const auto r = tcp_probe("127.0.0.1", listener.port, 250ms);
  // Closed before the assertions, because a failed ASSERT leaves the test at once and would skip
  // the loop.
  for (int fd : fillers) ::close(fd);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "connect timed out");
}

TEST(TcpProbe, RefusesWhatIsNotAnAddress) {
  EXPECT_FALSE(tcp_probe("localhost", 80, 250ms).has_value());
  EXPECT_FALSE(tcp_probe("", 80, 250ms).has_value());
}

}  // namespace
}  // namespace pravik::net
