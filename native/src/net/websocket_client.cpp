/*
 * Runs the client side of a WebSocket over a verified TLS stream, using Beast. Connecting builds
 * the whole connection in a private Impl and hands out a client only once the opening handshake
 * has succeeded; on failure the Impl is simply dropped. Both kinds of read go through one frame
 * buffer, so the next read overwrites what the last one showed. The first read error marks the
 * stream as ended, and later reads fail without touching it. A client that was moved from has no
 * Impl, which each operation tests first.
 */
#include "net/websocket_client.hpp"

#include "net/header_text.hpp"
#include "net/tls.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <algorithm>
#include <cctype>

namespace pravik::net {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using boost::system::error_code;

namespace {

constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);

// The stream ended without a close frame: a TCP end, a TLS close_notify or a TLS short read.
bool is_end_of_stream(const error_code& ec) {
  return ec == asio::error::eof || ec == ssl::error::stream_truncated ||
         ec == beast::http::error::end_of_stream;
}

std::string host_header(std::string_view host_in, std::uint16_t port) {
  const std::string host(strip_brackets(host_in));
  error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  const std::string shown = !ec && address.is_v6() ? "[" + host + "]" : host;
  return shown + ":" + std::to_string(port);
}

}  // namespace

// Held through a pointer, so moving the client leaves the stream and the buffer at their
// addresses. The constructor dereferences the context, which must therefore not be null.
struct WebSocketClient::Impl {
  Impl(const asio::any_io_executor& ex, std::shared_ptr<ssl::context> context)
      : tls(std::move(context)), ws(ex, *tls) {}

  std::shared_ptr<ssl::context> tls;  // outlives the stream that uses it
  websocket::stream<TlsStream> ws;
  beast::flat_buffer buffer;
  bool ended = false;  // a read saw an ending or a fault
};

WebSocketClient::WebSocketClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here because deleting an Impl needs its complete type,
// which the header lacks.
WebSocketClient::WebSocketClient(WebSocketClient&&) noexcept = default;
WebSocketClient& WebSocketClient::operator=(WebSocketClient&&) noexcept = default;
WebSocketClient::~WebSocketClient() = default;

// The options are taken by value and live in the coroutine's frame, so the host view passed on to
// connect_tls stays valid across every wait.
asio::awaitable<Result<WebSocketClient>> WebSocketClient::connect(WebSocketOptions options) {
  if (!options.tls) co_return Error{"websocket handshake failed: no tls configuration"};
  // Checked before any network work, so a bad header costs no connection. The error text carries
  // the name but not the value.
  for (const auto& [name, value] : options.headers) {
    if (!is_header_name(name) || !is_header_value(value)) {
      co_return Error{"websocket handshake failed: invalid header \"" + name + "\""};
    }
  }
  const auto ex = co_await asio::this_coro::executor;
  auto impl = std::make_unique<Impl>(ex, options.tls);

  // Declared after `impl` and so destroyed before it: on an early return the deadline lets go of
  // the stream while the stream still exists.
  Deadline deadline(ex);
  if (options.handshake_timeout) {
    // One budget covers all steps: with 5000 ms, if TCP and TLS take 4000, the opening handshake
    // has 1000 left.
    deadline.expires_at(
        Clock::now() + *options.handshake_timeout,
        "handshake timed out after " + std::to_string(options.handshake_timeout->count()) + " ms");
  }
  auto connected =
      co_await connect_tls(impl->ws.next_layer(), options.host, options.port, deadline);
  // Passed on without a prefix, as the text already names the failed step or the deadline.
  if (!connected) co_return Error{connected.error()};

  // Runs later, when Beast builds the request, so it owns the headers. `set` replaces a field of
  // the same name: of two entries with one name the later wins.
  impl->ws.set_option(websocket::stream_base::decorator(
      [headers = std::move(options.headers)](websocket::request_type& req) {
        for (const auto& [name, value] : headers) req.set(name, value);
      }));
  websocket::response_type response;
  auto [ec] = co_await impl->ws.async_handshake(response, host_header(options.host, options.port),
                                                options.target, tuple_awaitable);
  // Tested before `ec`, which after a cut would only report an aborted operation.
  if (deadline.expired()) co_return Error{deadline.what()};
  if (ec == websocket::error::upgrade_declined) {
    co_return Error{"websocket handshake failed: upgrade declined with status " +
                    std::to_string(response.result_int())};
  }
  if (ec) co_return Error{"websocket handshake failed: " + ec.message()};

  // From here the stream's own timers guard the close handshake; reads may wait for ever.
  deadline.expires_at(std::nullopt, {});
  impl->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
  co_return WebSocketClient(std::move(impl));
}

// The text is taken by value because the write refers to its bytes until it completes, and the
// coroutine's frame keeps them alive.
asio::awaitable<Result<void>> WebSocketClient::send_text(std::string text) {
  if (!impl_) co_return Error{"websocket write failed: not connected"};
  // Sets the kind of the next message written; without it the frame type would depend on the
  // stream's earlier setting.
  impl_->ws.text(true);
  auto [ec, n] = co_await impl_->ws.async_write(asio::buffer(text), tuple_awaitable);
  (void)n;
  if (ec) co_return Error{"websocket write failed: " + ec.message()};
  co_return Result<void>{};
}

asio::awaitable<WsRead> WebSocketClient::read() {
  auto read = co_await read_frame();
  if (auto* frame = std::get_if<WsFrame>(&read)) {
    // Copies the bytes out of the shared buffer, so the message stays valid after the next read.
    co_return WsMessage{std::string(frame->data), frame->binary};
  }
  if (auto* closed = std::get_if<WsClosed>(&read)) co_return std::move(*closed);
  if (std::holds_alternative<WsEnded>(read)) co_return WsEnded{};
  // The other three alternatives are ruled out above, so this get cannot throw.
  co_return std::get<Error>(std::move(read));
}

asio::awaitable<WsFrameRead> WebSocketClient::read_frame() {
  if (!impl_) co_return Error{"websocket read failed: not connected"};
  if (impl_->ended) co_return Error{"websocket read failed: the stream has ended"};
  // The buffer keeps its capacity, so a steady stream of frames reads without allocating.
  impl_->buffer.clear();
  // Completes with one whole message, even when the server split it into several frames.
  auto [ec, n] = co_await impl_->ws.async_read(impl_->buffer, tuple_awaitable);
  (void)n;
  // Set for every error, before the kinds are told apart, so an orderly close also stops further
  // reads.
  if (ec) impl_->ended = true;
  if (ec == websocket::error::closed) {
    const auto& why = impl_->ws.reason();
    co_return WsClosed{static_cast<std::uint16_t>(why.code),
                       std::string(why.reason.data(), why.reason.size())};
  }
  if (is_end_of_stream(ec)) co_return WsEnded{};
  if (ec) co_return Error{"websocket read failed: " + ec.message()};
  // A flat buffer keeps its content in one contiguous piece, so a single view covers the message.
  const auto bytes = impl_->buffer.data();
  co_return WsFrame{std::string_view(static_cast<const char*>(bytes.data()), bytes.size()),
                    !impl_->ws.got_text()};
}

// The wait for the server's close frame discards data messages that arrive before it.
asio::awaitable<Result<void>> WebSocketClient::close(std::uint16_t code) {
  if (!impl_) co_return Error{"websocket close failed: not connected"};
  auto [ec] = co_await impl_->ws.async_close(websocket::close_reason(code), tuple_awaitable);
  // A peer that drops the connection right after its close frame has still closed cleanly.
  if (ec && !is_end_of_stream(ec)) co_return Error{"websocket close failed: " + ec.message()};
  co_return Result<void>{};
}

}  // namespace pravik::net
