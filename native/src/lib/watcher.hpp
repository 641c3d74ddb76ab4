#pragma once
// The League client watcher: every few seconds it decides whether a League Client runs and under
// which port and token, keeps LcuState, starts and stops the event WebSocket task, and tells the
// page the connection status ("lcu-status") after every pass.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "commands/lcu_discovery/discovery.hpp"
#include "commands/lcu_ws/ws_task.hpp"
#include "net/runtime.hpp"

namespace pravik {

inline constexpr std::string_view lcu_status_event = "lcu-status";

struct WatcherShared {
  std::shared_ptr<lcu::LcuState> lcu;
  std::shared_ptr<lcu_ws::WsTaskState> tasks;
  std::shared_ptr<champ_select::ChampSelectState> champ_select;
  champ_select::EmitEvent emit;
  net::Runtime* runtime = nullptr;
};

struct WatcherOptions {
  std::chrono::milliseconds interval{3'000};
  std::unique_ptr<lcu::ProcessReader> reader = std::make_unique<lcu::ProcFsReader>();
  lcu::PortProbe probe = lcu::loopback_probe(std::chrono::milliseconds(250));
  lcu_ws::WsTaskOptions ws;
  // Standard output by default.
  std::function<void(std::string_view line)> info_line;
};

class LcuWatcher {
 public:
  LcuWatcher(WatcherShared shared, WatcherOptions options);

  // One pass: detect, apply the transition, emit "lcu-status".
  void pass();

 private:
  void start_task(const lcu::LcuConnection& connection);
  void stop_task();

  WatcherShared shared_;
  WatcherOptions options_;
  lcu::ClientDetector detector_;
};

// The watcher thread's body: a pass, then the interval, until stop is requested (never, in the
// program).
void watch_lcu(WatcherShared shared, WatcherOptions options, std::stop_token stop = {});

}  // namespace pravik
