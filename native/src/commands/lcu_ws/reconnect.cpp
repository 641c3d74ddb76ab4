/*
 * Doubles the reconnect delay up to a cap, starts it over after a long attempt, and formats it for
 * the log line.
 */
#include "commands/lcu_ws/reconnect.hpp"

#include <algorithm>

namespace pravik::lcu_ws {

std::chrono::milliseconds next_delay(std::chrono::milliseconds current,
                                     std::chrono::steady_clock::duration elapsed,
                                     const ReconnectDelays& delays) {
  if (elapsed > delays.long_attempt) return delays.initial;
  // With the defaults: 500ms, 1s, 2s, 4s, 8s, then 10s.
  return std::min(current * 2, delays.max);
}

std::string format_delay(std::chrono::milliseconds delay) {
  const auto ms = delay.count();
  if (ms != 0 && ms % 1000 == 0) return std::to_string(ms / 1000) + "s";
  return std::to_string(ms) + "ms";
}

}  // namespace pravik::lcu_ws
