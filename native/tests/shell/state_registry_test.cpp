/*
 * Pins down a registry that holds one object per type: a lookup before registration gives null, a
 * second registration is refused and leaves the first object in place, and several threads may
 * look up and register at once.
 */
#include "shell/state_registry.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using pravik::shell::StateRegistry;

namespace {

struct Counter {
  std::atomic<int> value{0};
};
struct Name {
  std::string text;
};

TEST(StateRegistry, OneObjectPerTypeLookedUpByType) {
  StateRegistry registry;
  EXPECT_EQ(registry.get<Counter>(), nullptr);
  ASSERT_TRUE(registry.emplace<Name>(Name{"first"}));
  ASSERT_TRUE(registry.emplace<Counter>());

  auto second = registry.emplace<Name>(Name{"second"});
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().find("Name"), std::string::npos) << second.error();
  EXPECT_EQ(registry.get<Name>()->text, "first");
  EXPECT_FALSE(registry.manage<Counter>(nullptr));
}

TEST(StateRegistry, SharedAcrossThreads) {
  StateRegistry registry;
  ASSERT_TRUE(registry.emplace<Counter>());
  std::vector<std::thread> threads;
  std::atomic<int> refused{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      // Eight threads add 1000 each, so the total is 8 * 1000 = 8000 only when they all reach the
      // same Counter and no increment is lost.
      for (int j = 0; j < 1000; ++j) registry.get<Counter>()->value++;
      if (!registry.emplace<Name>()) refused++;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(registry.get<Counter>()->value.load(), 8000);
  EXPECT_EQ(refused.load(), 7);  // exactly one registration of Name won
}

}  // namespace
