// A WebSocket client over verified TLS: the caller brings the trust configuration and any extra
// headers of the opening request. One coroutine at a time reads and one writes; all calls run on
// the caller's strand. An abort of the calling task ends a pending operation at once.
#pragma once

#include "common/result.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace pravik::net {

namespace asio = boost::asio;

struct WebSocketOptions {
  std::string host;  // a name or an address; the certificate must be valid for it
  std::uint16_t port = 443;
  std::string target = "/";
  std::shared_ptr<asio::ssl::context> tls;                   // required; see make_tls_context
  std::vector<std::pair<std::string, std::string>> headers;  // added to the opening request
  // Covers TCP connect, TLS handshake and the opening handshake together; none by default.
  std::optional<std::chrono::milliseconds> handshake_timeout;
};

// A data frame of the server.
struct WsMessage {
  std::string data;
  bool binary = false;
};

// The server sent a close frame.
struct WsClosed {
  std::uint16_t code = 0;
  std::string reason;
};

// The stream ended without a close frame (TCP or TLS end, with or without close_notify).
struct WsEnded {};

// What one read gives: a message, one of the two expected endings, or a fault.
using WsRead = std::variant<WsMessage, WsClosed, WsEnded, Error>;

// A data frame of the server as it lies in the client's buffer: valid until the next read.
struct WsFrame {
  std::string_view data;
  bool binary = false;
};

using WsFrameRead = std::variant<WsFrame, WsClosed, WsEnded, Error>;

class WebSocketClient {
 public:
  // Connects, completes the TLS handshake (verified against options.tls, for options.host) and
  // the opening handshake. The error text names the step: "connect failed: ...", "tls handshake
  // failed: ...", "websocket handshake failed: ..." or "handshake timed out after N ms".
  static asio::awaitable<Result<WebSocketClient>> connect(WebSocketOptions options);

  WebSocketClient(WebSocketClient&&) noexcept;
  WebSocketClient& operator=(WebSocketClient&&) noexcept;
  ~WebSocketClient();

  // Sends one text frame and waits until it is written out.
  asio::awaitable<Result<void>> send_text(std::string text);

  // Waits for the next data frame; pings and pongs are answered and skipped inside. After an
  // ending or a fault every further read gives a fault.
  asio::awaitable<WsRead> read();
  // The same without copying the frame: its view is valid until the next read or close.
  asio::awaitable<WsFrameRead> read_frame();

  // Sends a close frame with the code and waits for the server's answer (bounded by the
  // stream's close time-out).
  asio::awaitable<Result<void>> close(std::uint16_t code = 1000);

 private:
  struct Impl;
  explicit WebSocketClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pravik::net
