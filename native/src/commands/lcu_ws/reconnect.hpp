#pragma once
// The delays of the event WebSocket's reconnect loop.
#include <chrono>
#include <string>

namespace pravik::lcu_ws {

struct ReconnectDelays {
  std::chrono::milliseconds initial{500};
  std::chrono::milliseconds max{10'000};
  // An attempt that lasted longer than this (its wait included) starts the delays over.
  std::chrono::milliseconds long_attempt{30'000};
};

// The delay after an attempt that took `elapsed` (attempt and wait) with `current` as its delay.
std::chrono::milliseconds next_delay(std::chrono::milliseconds current,
                                     std::chrono::steady_clock::duration elapsed,
                                     const ReconnectDelays& delays);

// Whole seconds as "{n}s", anything else as "{n}ms": 500ms, 1s, 10s.
std::string format_delay(std::chrono::milliseconds delay);

}  // namespace pravik::lcu_ws
