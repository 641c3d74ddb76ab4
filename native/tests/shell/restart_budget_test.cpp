// How often a page whose web process keeps dying is loaded again: not forever, and again once the
// endings lie far enough apart.
#include "shell/restart_budget.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pravik::shell {
namespace {

using std::chrono::seconds;

TEST(RestartBudget, ThreeEndingsWithinAMinuteStopTheReloads) {
  struct Case {
    const char* name;
    std::vector<int> endings;  // seconds since the start, in order
    std::vector<bool> allowed;
  };
  const Case cases[] = {
      {"one ending", {0}, {true}},
      {"two close together", {0, 1}, {true, true}},
      {"the third within the minute", {0, 1, 2}, {true, true, false}},
      {"the third just inside it", {0, 30, 59}, {true, true, false}},
      // The first has left the window by the time of the third.
      {"the third a minute after the first", {0, 30, 60}, {true, true, true}},
      {"spread out forever", {0, 40, 80, 120, 160, 200}, {true, true, true, true, true, true}},
      {"a burst after a quiet hour", {0, 3600, 3601, 3602}, {true, true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestartBudget budget;
    const auto start = RestartBudget::Clock::time_point{} + seconds(1000);
    std::vector<bool> allowed;
    for (int at : c.endings) allowed.push_back(budget.allow(start + seconds(at)));
    EXPECT_EQ(allowed, c.allowed);
  }
}

}  // namespace
}  // namespace pravik::shell
