// TLS building blocks shared by the HTTPS client and the WebSocket client: the trust
// configuration, one verified connection (resolve, connect, handshake) and deadlines that cut a
// stalled connection. Asio only; no Beast here.
#pragma once

#include "common/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pravik::net {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;

using TlsStream = ssl::stream<asio::ip::tcp::socket>;
using Clock = std::chrono::steady_clock;

// A client context that verifies peers. Without a root it trusts the system store (which
// honours SSL_CERT_FILE and SSL_CERT_DIR); with a PEM root it trusts exactly that root and
// nothing else. Fails when the PEM holds no certificate.
Result<std::shared_ptr<ssl::context>> make_tls_context(
    const std::optional<std::string>& root_pem = std::nullopt);

// Sets up a client handle before its handshake: SNI for host names, and the peer check against
// the host (a DNS name, or an IP address checked as an address).
Result<void> prepare_client_tls(TlsStream& stream, std::string_view host);

// Text for a failed handshake; names the certificate verification failure when there is one.
std::string describe_handshake_error(TlsStream& stream, const boost::system::error_code& ec);

// Cuts a stream when a time passes: cancels a pending resolve and closes the socket, so that the
// pending operation fails. All calls, and the stream's operations, must run on one strand.
class Deadline {
 public:
  explicit Deadline(const asio::any_io_executor& ex);
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  void watch(TlsStream* stream) { state_->stream = stream; }
  void watch(asio::ip::tcp::resolver* resolver) { state_->resolver = resolver; }

  // Arms the deadline (nullopt disarms it); `what` names it in error texts.
  void expires_at(std::optional<Clock::time_point> when, std::string what);
  bool expired() const { return state_->expired; }
  const std::string& what() const { return state_->what; }

 private:
  struct State {
    TlsStream* stream = nullptr;
    asio::ip::tcp::resolver* resolver = nullptr;
    unsigned generation = 0;
    bool expired = false;
    std::string what;
  };
  std::shared_ptr<State> state_;
  asio::steady_timer timer_;
};

// Connects to host (an IP literal directly, a name through the resolver, trying each address in
// turn) and completes a verified TLS handshake. The error text names the failed step: "resolve
// ...", "connect ...", "tls handshake ..." or the deadline that passed.
asio::awaitable<Result<void>> connect_tls(TlsStream& stream, std::string_view host,
                                          std::uint16_t port, Deadline& deadline);

// Host names may come bracketed from a URL ("[::1]"); sockets and certificates want "::1".
std::string_view strip_brackets(std::string_view host);

}  // namespace pravik::net
