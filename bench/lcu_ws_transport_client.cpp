// A reference of lcu_ws_event_cost_bench: the program's own event WebSocket transport and nothing
// more. The program's WebSocket client (TLS verified against the League Client's root) runs on the
// run time's event thread as the event task does, subscribes as the program does, and reads and
// counts frames: no JSON, no snapshot. Against the floor it shows what the transport costs; against
// the program, what reading and applying the documents cost. It prints "ready" once subscribed; a
// line "stats" on standard input is answered with the text frames seen.
// Usage: lcu_ws_transport_client <port> <token> <League Client root .pem>
#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <variant>

#include "bench_support.hpp"
#include "commands/lcu_ws/events.hpp"
#include "net/runtime.hpp"
#include "net/tls.hpp"
#include "net/websocket_client.hpp"

namespace {

namespace net = pravik::net;
namespace lcu_ws = pravik::lcu_ws;

std::atomic<unsigned long long> text_frames{0};

boost::asio::awaitable<void> read_frames(std::uint16_t port, std::string token, std::string root) {
  auto tls = net::make_tls_context(root);
  if (!tls) {
    std::cerr << "transport client: " << tls.error() << "\n";
    std::_Exit(1);
  }
  net::WebSocketOptions options;
  options.host = "127.0.0.1";
  options.port = port;
  options.tls = std::move(*tls);
  options.headers.emplace_back("Authorization", lcu_ws::authorization_value(token));
  auto ws = co_await net::WebSocketClient::connect(std::move(options));
  if (!ws) {
    std::cerr << "transport client: " << ws.error() << "\n";
    std::_Exit(1);
  }
  for (auto name : lcu_ws::subscribed_events()) {
    if (!co_await ws->send_text(lcu_ws::subscription_frame(name))) std::_Exit(1);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    auto read = co_await ws->read_frame();
    const auto* frame = std::get_if<net::WsFrame>(&read);
    if (frame == nullptr) std::_Exit(0);
    if (!frame->binary) text_frames.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lcu_ws_transport_client <port> <token> <root.pem>\n";
    return 2;
  }
  net::Runtime runtime;
  runtime.spawn_on_event_thread(read_frames(static_cast<std::uint16_t>(std::stoi(argv[1])), argv[2],
                                            pravik::bench::read_file(argv[3])));
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "stats") {
      std::printf("{\"events\":%llu}\n", text_frames.load());
      std::fflush(stdout);
    }
  }
  std::_Exit(0);  // the bench is gone
}
