/*
 * Keeps a snapshot of champion select in step with the local client and publishes its changes.
 * reconnect_loop runs one session after another; each session connects, subscribes, builds a
 * starting snapshot from HTTP documents and then applies frame after frame until the connection
 * ends. The TaskContext is shared by all sessions of a task, while the snapshot belongs to one
 * session and is rebuilt after a reconnect. Publishing and diagnostics pass through the
 * PublishGate, which is also how an aborted task falls silent.
 */
#include "commands/lcu_ws/ws_task.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdio>
#include <type_traits>
#include <utility>
#include <variant>

#include "commands/champ_select/documents.hpp"
#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "commands/lcu_ws/events.hpp"
#include "json/strict.hpp"
#include "lib/telemetry.hpp"
#include "net/tls.hpp"
#include "net/websocket_client.hpp"

namespace pravik::lcu_ws {
namespace {

namespace asio = boost::asio;
namespace bj = boost::json;
namespace ep = lcu::endpoints;
using champ_select::ChampSelectSnapshot;

// How a session ended. The stage, "handshake", "subscribe" or "read_loop", goes to ws_error
// together with the message; the printed line shows the message alone.
struct Outcome {
  std::string stage;
  std::string message;
};

// A plain function: GCC 12 miscompiles braced aggregates of string literals in co_return.
Outcome make_outcome(std::string stage, std::string message) {
  return Outcome{std::move(stage), std::move(message)};
}

struct TaskContext {
  lcu::LcuConnection connection;
  champ_select::EmitEvent emit;
  std::shared_ptr<champ_select::ChampSelectState> state;
  WsTaskOptions options;
  std::shared_ptr<PublishGate> gate;

  // The gate's mutex is held while emit_if_changed runs and is not recursive, so nothing called
  // from there may use the gate again on the same thread, for instance through WsTask::abort.
  void publish(const ChampSelectSnapshot& previous, const ChampSelectSnapshot& current) {
    gate->run([&] { champ_select::emit_if_changed(emit, state.get(), previous, current); });
  }
};

// A key given twice makes the document unreadable, like any other malformed body.
std::optional<bj::value> parse_body(const Result<std::string>& body) {
  if (!body) return std::nullopt;
  auto doc = json::parse_strict(*body);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

// Each step writes over what the snapshot holds; a failed request or a body that is not JSON
// skips its step quietly, the client answers 404 outside champion select.
asio::awaitable<void> hydrate_champ_select(const lcu::LcuConnection& connection,
                                           ChampSelectSnapshot& working) {
  if (auto doc = parse_body(co_await lcu::lcu_get(connection, std::string(ep::gameflow_session)))) {
    champ_select::apply_gameflow_value(*doc, working);
  }
  if (auto doc =
          parse_body(co_await lcu::lcu_get(connection, std::string(ep::champ_select_session)))) {
    champ_select::apply_session_value(*doc, working);
  }
  if (auto doc =
          parse_body(co_await lcu::lcu_get(connection, std::string(ep::pickable_champion_ids)))) {
    // The same two steps, in the same order, as apply_event takes for a pickable event, so both
    // ways leave the snapshot alike.
    working.pickable_champion_ids = champ_select::champion_ids(*doc);
    working.retain_local_availability();
  }
}

net::WebSocketOptions websocket_options(const TaskContext& ctx,
                                        std::shared_ptr<asio::ssl::context> tls) {
  net::WebSocketOptions options;
  options.host = "127.0.0.1";
  options.port = ctx.connection.port;
  options.target = "/";
  options.tls = std::move(tls);
  options.headers.emplace_back("Authorization", authorization_value(ctx.connection.auth_token));
  options.handshake_timeout = ctx.options.handshake_timeout;
  return options;
}

// Runs one connection from handshake to its end. There is no successful result: each co_return
// says why the session stopped. ctx is a reference held across suspensions, kept valid by the
// shared_ptr in reconnect_loop's frame.
asio::awaitable<Outcome> run_session_inner(TaskContext& ctx) {
  auto root = lcu::lcu_root_cert();
  if (!root) co_return make_outcome("handshake", "connect: " + root.error());
  auto tls = net::make_tls_context(*root);
  if (!tls) co_return make_outcome("handshake", "connect: " + tls.error());

  auto ws = co_await net::WebSocketClient::connect(websocket_options(ctx, std::move(*tls)));
  if (!ws) co_return make_outcome("handshake", "connect: " + ws.error());

  // Subscribing comes before the first documents are read, so a change that happens in between
  // arrives as a frame instead of being missed.
  for (auto name : subscribed_events()) {
    auto sent = co_await ws->send_text(subscription_frame(name));
    if (!sent) co_return make_outcome("subscribe", sent.error());
  }

  ChampSelectSnapshot working;
  // If the request fails or the body is not a string, the phase keeps its default and the session
  // goes on; a later phase event can still set it.
  if (auto phase =
          parse_body(co_await lcu::lcu_get(ctx.connection, std::string(ep::gameflow_phase)));
      phase && phase->is_string()) {
    working.phase = std::string(phase->get_string());
  }
  if (working.phase == "ChampSelect") co_await hydrate_champ_select(ctx.connection, working);
  // The first comparison is with an empty snapshot, not with what an earlier session published.
  ctx.publish(ChampSelectSnapshot{}, working);

  // Kept across frames so that a frame's handling allocates nothing: the reader's scratch, the
  // message read and the copy of the snapshot to compare against.
  EventReader reader;
  EventMessage message;
  ChampSelectSnapshot previous;
  for (;;) {
    auto read = co_await ws->read_frame();
    if (std::holds_alternative<net::WsEnded>(read))
      co_return make_outcome("read_loop", "ws stream ended");
    if (std::holds_alternative<net::WsClosed>(read)) {
      co_return make_outcome("read_loop", "ws closed by server");
    }
    if (auto* error = std::get_if<Error>(&read))
      co_return make_outcome("read_loop", error->message);
    const auto& frame = std::get<net::WsFrame>(read);
    if (frame.binary) continue;

    // Read straight from the frame's text, strictly: only what the rules look at is kept.
    if (auto parsed = reader.read(frame.data, message); !parsed) {
      // Only this frame is dropped: the working snapshot has not been touched, so the connection
      // can stay open and the next frame applies as usual.
      ctx.gate->run([&] { ctx.options.diagnostics.ws_error("parse", parsed.error()); });
      continue;
    }
    // Copied before the event is applied, so that the comparison below covers both the event and
    // any hydration that follows it.
    previous = working;
    auto outcome = apply_event(message, working);
    if (outcome.problem) {
      ctx.gate->run([&] {
        ctx.options.diagnostics.error_line("[lcu_ws] " + *outcome.problem);
        ctx.options.diagnostics.error("lcu_ws", *outcome.problem);
      });
    }
    // Hydration comes before publishing, so a move from "Lobby" to "ChampSelect" goes out once,
    // together with its documents, rather than first as a bare phase change.
    if (outcome.hydrate) co_await hydrate_champ_select(ctx.connection, working);
    ctx.publish(previous, working);
  }
}

// The shared_ptr is taken by value so that the coroutine's frame owns the context; the references
// used below, delays among them, rely on that.
asio::awaitable<void> reconnect_loop(std::shared_ptr<TaskContext> ctx) {
  const auto& delays = ctx->options.delays;
  auto delay = delays.initial;
  while (ctx->gate->is_open()) {
    // Taken before the attempt and compared after the sleep, so the elapsed time includes the
    // wait, as next_delay expects.
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = co_await run_session_inner(*ctx);
    // False means the gate was closed while the session ran; the loop then leaves at once, without
    // waiting or connecting again.
    const bool told = ctx->gate->run([&] {
      ctx->options.diagnostics.error_line("LCU WS: " + outcome.message + "; retry in " +
                                          format_delay(delay));
      ctx->options.diagnostics.ws_error(outcome.stage, outcome.message);
    });
    if (!told) co_return;
    co_await net::sleep_for(delay);
    // Updated after the wait, so the delay just printed is the one that was slept. After a session
    // of 40s the current delay, say 8s, is still waited once, and the attempt after that falls
    // back to 500ms.
    delay = next_delay(delay, std::chrono::steady_clock::now() - started, delays);
  }
}

}  // namespace

Diagnostics Diagnostics::standard() {
  return {
      .error_line =
          [](std::string_view line) {
            std::string text(line);
            text += '\n';
            // One write per line, so lines of different threads never interleave.
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
          },
      .ws_error = [](std::string_view stage,
                     std::string_view message) { telemetry::report_ws_err(stage, message); },
      .error = [](std::string_view scope,
                  std::string_view message) { telemetry::report_err(scope, message); },
  };
}

WsTask spawn_ws_task(net::Runtime& runtime, champ_select::EmitEvent emit,
                     std::shared_ptr<champ_select::ChampSelectState> state,
                     lcu::LcuConnection connection, WsTaskOptions options) {
  // The context and the returned handle share this one gate, which is what lets WsTask::abort
  // silence the running coroutine.
  auto gate = std::make_shared<PublishGate>();
  auto ctx = std::make_shared<TaskContext>(TaskContext{std::move(connection), std::move(emit),
                                                       std::move(state), std::move(options), gate});
  // Its own thread: a frame is read, decrypted, parsed, applied and compared where it arrives,
  // and no other thread wakes unless something is published.
  return WsTask(runtime.spawn_on_event_thread(reconnect_loop(std::move(ctx))), std::move(gate));
}

}  // namespace pravik::lcu_ws
