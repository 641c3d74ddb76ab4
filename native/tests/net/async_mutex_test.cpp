#include "net/async_mutex.hpp"

#include "net/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pravik::net {
namespace {

using namespace std::chrono_literals;

// Waits on the test thread, bounded, until the condition holds.
template <class F>
bool eventually(F condition) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Counts holders inside the critical section: more than one at a time is a broken lock.
struct Occupancy {
  std::atomic<int> inside = 0;
  std::atomic<int> worst = 0;
  void enter() {
    const int now = ++inside;
    int seen = worst.load();
    while (now > seen && !worst.compare_exchange_weak(seen, now)) {
    }
  }
  void leave() { --inside; }

  // Leaves on every path, an abort while inside included.
  struct Stay {
    explicit Stay(Occupancy& o) : o(o) { o.enter(); }
    ~Stay() { o.leave(); }
    Occupancy& o;
  };
};

asio::awaitable<void> wait_until(const std::atomic<bool>& flag) {
  while (!flag) co_await sleep_for(1ms);
}

// Takes the lock and keeps it until `release` is set.
asio::awaitable<void> hold(AsyncMutex& m, std::atomic<bool>& holding,
                           const std::atomic<bool>& release) {
  auto guard = co_await m.lock();
  holding = true;
  co_await wait_until(release);
}

struct AsyncMutexTest : ::testing::Test {
  Runtime rt{RuntimeOptions{.io_threads = 4}};
  AsyncMutex m;
  Occupancy occupancy;

  // Takes the lock, notes that it got it and keeps it a moment.
  asio::awaitable<void> use(std::atomic<bool>& got) {
    auto guard = co_await m.lock();
    Occupancy::Stay inside(occupancy);
    got = true;
    co_await sleep_for(1ms);
  }

  // The lock is free when a fresh lock() gets it.
  bool lock_is_free() {
    std::atomic<bool> got = false;
    return rt.spawn(use(got)).wait_for(10s) && got;
  }
};

TEST_F(AsyncMutexTest, WaitersAreServedInTheOrderTheyAsked) {
  constexpr int n = 40;
  std::atomic<bool> holding = false, release = false;
  auto holder = rt.spawn(hold(m, holding, release));
  ASSERT_TRUE(eventually([&] { return holding.load(); }));

  std::mutex order_mutex;
  std::vector<int> order;
  std::vector<TaskHandle> waiters;
  for (int i = 0; i < n; ++i) {
    waiters.push_back(rt.spawn([](AsyncMutexTest& f, int i, std::mutex& om,
                                  std::vector<int>& order) -> asio::awaitable<void> {
      auto guard = co_await f.m.lock();
      Occupancy::Stay inside(f.occupancy);
      {
        std::lock_guard lock(om);
        order.push_back(i);
      }
      // Hop threads while holding, so the next grant comes from another thread.
      co_await sleep_for(std::chrono::microseconds(100 * (i % 3)));
    }(*this, i, order_mutex, order)));
    // Asking order is fixed: waiter i is queued before waiter i + 1 is started.
    ASSERT_TRUE(eventually([&] { return m.queued() == std::size_t(i + 1); }));
  }
  release = true;
  for (auto& w : waiters) ASSERT_TRUE(w.wait_for(10s));
  ASSERT_TRUE(holder.wait_for(10s));

  std::vector<int> expected(n);
  for (int i = 0; i < n; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  EXPECT_EQ(occupancy.worst, 1);
  EXPECT_TRUE(lock_is_free());
}

TEST_F(AsyncMutexTest, ReleasedWhenTheHolderThrows) {
  auto thrower = rt.spawn([](AsyncMutex& m) -> asio::awaitable<void> {
    auto guard = co_await m.lock();
    co_await sleep_for(1ms);
    throw std::runtime_error("failed while holding");
  }(m));
  ASSERT_TRUE(thrower.wait_for(10s));
  EXPECT_TRUE(lock_is_free());
}

TEST_F(AsyncMutexTest, ReleasedWhenTheHolderIsAbortedAndHandedToTheWaiter) {
  std::atomic<bool> holding = false, never = false, got = false;
  auto holder = rt.spawn(hold(m, holding, never));
  ASSERT_TRUE(eventually([&] { return holding.load(); }));
  auto waiter = rt.spawn(use(got));
  ASSERT_TRUE(eventually([&] { return m.queued() == 1; }));

  holder.abort();
  ASSERT_TRUE(holder.wait_for(10s));
  ASSERT_TRUE(waiter.wait_for(10s));
  EXPECT_TRUE(got);
  EXPECT_TRUE(lock_is_free());
}

TEST_F(AsyncMutexTest, AWaiterAbortedWhileQueuedLeavesWithoutTheLock) {
  std::atomic<bool> holding = false, release = false, first_got = false, second_got = false;
  auto holder = rt.spawn(hold(m, holding, release));
  ASSERT_TRUE(eventually([&] { return holding.load(); }));
  auto first = rt.spawn(use(first_got));
  ASSERT_TRUE(eventually([&] { return m.queued() == 1; }));
  auto second = rt.spawn(use(second_got));
  ASSERT_TRUE(eventually([&] { return m.queued() == 2; }));

  first.abort();
  ASSERT_TRUE(first.wait_for(10s));
  EXPECT_FALSE(first_got);
  EXPECT_EQ(m.queued(), 1u);
  EXPECT_FALSE(second.finished());  // the holder still has it

  release = true;
  ASSERT_TRUE(second.wait_for(10s));
  EXPECT_TRUE(second_got);
  EXPECT_TRUE(lock_is_free());
}

TEST_F(AsyncMutexTest, AbortsRacingWithHandOversNeverLoseOrDoubleTheLock) {
  constexpr int n = 300;
  std::vector<std::atomic<bool>> got(n);
  std::vector<TaskHandle> tasks;
  std::vector<bool> aborted(n);
  std::mt19937 random(7);
  // Newcomers keep arriving while the queue drains, and queued or holding tasks are aborted at
  // random, so hand-overs, aborts and the uncontended path all meet.
  for (int i = 0; i < n; ++i) {
    tasks.push_back(rt.spawn(use(got[i])));
    if (random() % 3 == 0) {
      const int victim = int(random() % unsigned(i + 1));
      tasks[victim].abort();
      aborted[victim] = true;
    }
    if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
  }
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(tasks[i].wait_for(10s)) << i;
    if (!aborted[i]) {
      EXPECT_TRUE(got[i]) << i;
    }
  }
  EXPECT_EQ(occupancy.worst, 1);
  EXPECT_EQ(m.queued(), 0u);
  EXPECT_TRUE(lock_is_free());
}

TEST_F(AsyncMutexTest, AGuardCanBeMovedAndReleasedEarly) {
  std::atomic<bool> got = false;
  auto task = rt.spawn([](AsyncMutex& m, std::atomic<bool>& got) -> asio::awaitable<void> {
    auto guard = co_await m.lock();
    AsyncMutex::Guard moved = std::move(guard);
    EXPECT_FALSE(guard.owns_lock());
    EXPECT_TRUE(moved.owns_lock());
    moved.unlock();
    auto again = co_await m.lock();  // would never return if the lock were still held
    got = again.owns_lock();
  }(m, got));
  ASSERT_TRUE(task.wait_for(10s));
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace pravik::net
