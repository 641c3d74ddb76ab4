#pragma once
// Whether a page whose web process has ended may be loaded once more: a page that keeps taking
// its process down (a crash on load, a machine out of memory) would otherwise be reloaded forever.

#include <chrono>
#include <cstddef>
#include <deque>

namespace pravik::shell {

class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  // The page may be loaded again until it has ended `limit` times within `window`.
  explicit RestartBudget(std::size_t limit = 3, Clock::duration window = std::chrono::minutes(1));

  // Counts an ending at `now`; true when the page may be loaded again.
  bool allow(Clock::time_point now);

 private:
  std::size_t limit_;
  Clock::duration window_;
  std::deque<Clock::time_point> endings_;  // within the window of the last one, oldest first
};

}  // namespace pravik::shell
