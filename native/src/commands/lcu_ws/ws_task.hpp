#pragma once
// The event WebSocket task of one League Client connection: it connects to
// wss://127.0.0.1:{port}/, subscribes to the champion-select events, rebuilds the snapshot from
// the client's documents and publishes each change as "champ-select:update". It retries with a
// growing delay and ends only when aborted.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "commands/lcu_ws/reconnect.hpp"
#include "net/runtime.hpp"

namespace pravik::lcu_ws {

// Where the task's diagnostics go; the defaults are standard error and telemetry.
struct Diagnostics {
  std::function<void(std::string_view line)> error_line;
  std::function<void(std::string_view stage, std::string_view message)> ws_error;
  std::function<void(std::string_view scope, std::string_view message)> error;

  static Diagnostics standard();
};

struct WsTaskOptions {
  ReconnectDelays delays;
  // A peer that accepts TCP but never completes TLS or the upgrade must not hold an attempt.
  std::optional<std::chrono::milliseconds> handshake_timeout = std::chrono::milliseconds(10'000);
  Diagnostics diagnostics = Diagnostics::standard();
};

// Lets a task print, report and publish only until it is aborted. Closing waits for an output in
// progress, so nothing of the task comes out once close() has returned.
class PublishGate {
 public:
  template <class F>
  bool run(F&& f) {
    std::lock_guard lock(m_);
    if (!open_) return false;
    f();
    return true;
  }
  void close() {
    std::lock_guard lock(m_);
    open_ = false;
  }
  bool is_open() {
    std::lock_guard lock(m_);
    return open_;
  }

 private:
  std::mutex m_;
  bool open_ = true;
};

// The handle of one running task.
class WsTask {
 public:
  WsTask(net::TaskHandle handle, std::shared_ptr<PublishGate> gate)
      : handle_(std::move(handle)), gate_(std::move(gate)) {}
  // Silences the task at once, then cancels it; does not wait for it to wind down.
  void abort() const {
    gate_->close();
    handle_.abort();
  }
  const net::TaskHandle& handle() const { return handle_; }

 private:
  net::TaskHandle handle_;
  std::shared_ptr<PublishGate> gate_;
};

// The slot of the running task; only the watcher touches it.
class WsTaskState {
 public:
  std::optional<WsTask> take() {
    std::lock_guard lock(m_);
    std::optional<WsTask> out = std::move(task_);
    task_.reset();
    return out;
  }
  // A task already in the slot is released without being aborted.
  void put(WsTask task) {
    std::lock_guard lock(m_);
    task_ = std::move(task);
  }
  bool has_task() const {
    std::lock_guard lock(m_);
    return task_.has_value();
  }

 private:
  mutable std::mutex m_;
  std::optional<WsTask> task_;
};

// Starts the reconnect loop for `connection` on the run time's event thread. `state` receives
// each published snapshot before `emit` sends it; both run on that thread.
WsTask spawn_ws_task(net::Runtime& runtime, champ_select::EmitEvent emit,
                     std::shared_ptr<champ_select::ChampSelectState> state,
                     lcu::LcuConnection connection, WsTaskOptions options = {});

}  // namespace pravik::lcu_ws
