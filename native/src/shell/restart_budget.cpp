/*
 * Keeps the endings younger than the window; with a limit of 3, the third among them answers
 * false.
 */
#include "shell/restart_budget.hpp"

namespace pravik::shell {

RestartBudget::RestartBudget(std::size_t limit, Clock::duration window)
    : limit_(limit), window_(window) {}

bool RestartBudget::allow(Clock::time_point now) {
  while (!endings_.empty() && now - endings_.front() >= window_) endings_.pop_front();
  endings_.push_back(now);
  return endings_.size() < limit_;
}

}  // namespace pravik::shell
