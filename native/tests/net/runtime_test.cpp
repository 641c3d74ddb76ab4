#include "net/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pravik::net {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, AbortEndsASleepingTask) {
  Runtime rt;
  std::atomic<bool> started = false, woke = false;
  auto task =
      rt.spawn([](std::atomic<bool>& started, std::atomic<bool>& woke) -> asio::awaitable<void> {
        started = true;
        co_await sleep_for(1h);
        woke = true;
      }(started, woke));
  while (!started) std::this_thread::yield();
  EXPECT_FALSE(task.finished());
  task.abort();
  ASSERT_TRUE(task.wait_for(10s));
  EXPECT_TRUE(task.finished());
  EXPECT_FALSE(woke);
  task.abort();  // after the end: nothing happens
}

TEST(Runtime, AbortBeforeTheFirstSuspensionStopsThere) {
  Runtime rt;
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  std::atomic<int> steps = 0;
  // The task blocks its thread until the abort has been requested, then reaches a suspension.
  auto task = rt.spawn(
      [](std::shared_future<void> opened, std::atomic<int>& steps) -> asio::awaitable<void> {
        opened.wait();
        ++steps;
        co_await sleep_for(1ms);
        ++steps;
      }(opened, steps));
  task.abort();
  gate.set_value();
  ASSERT_TRUE(task.wait_for(10s));
  EXPECT_LE(steps.load(), 1);
}

TEST(Runtime, FinishedTasksAndEscapingExceptions) {
  Runtime rt;
  auto ok = rt.spawn([]() -> asio::awaitable<void> { co_await sleep_for(1ms); }());
  auto throws = rt.spawn([]() -> asio::awaitable<void> {
    co_await sleep_for(1ms);
    throw std::runtime_error("boom");
  }());
  ASSERT_TRUE(ok.wait_for(10s));
  ASSERT_TRUE(throws.wait_for(10s));
  EXPECT_TRUE(TaskHandle().finished());  // an empty handle counts as finished
}

// Each io thread meets a throwing handler more than once; all of them go on running work.
TEST(Runtime, ThrowingHandlersAreReportedAndTheThreadsGoOn) {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> reported;
  Runtime rt({.io_threads = 2, .on_exception = [&](std::exception_ptr e) {
                try {
                  std::rethrow_exception(e);
                } catch (const std::exception& ex) {
                  std::lock_guard lock(m);
                  reported.push_back(ex.what());
                }
                cv.notify_all();
              }});
  constexpr int throws = 6;
  for (int i = 0; i < throws; ++i) rt.post([] { throw std::runtime_error("handler failed"); });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return reported.size() == throws; }));
  }
  EXPECT_EQ(reported, std::vector<std::string>(throws, "handler failed"));

  const int value = rt.block_on([](Runtime& rt) -> asio::awaitable<int> {
    co_await sleep_for(1ms);
    co_return co_await rt.run_blocking([] { return 42; });
  }(rt));
  EXPECT_EQ(value, 42);
}

TEST(Runtime, WithoutAHookAThrowingHandlerIsOnlyPrinted) {
  Runtime rt;
  std::promise<void> ran;
  rt.post([] { throw 7; });
  rt.post([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
}

TEST(Runtime, BlockingWorkRunsOnThePoolAndResumesOnTheIoThreads) {
  Runtime rt;
  struct Seen {
    bool before_on_io = false;
    bool work_on_io = true;
    bool work_on_pool = false;
    bool after_on_io = false;
    int value = 0;
    std::string error;
  };
  auto seen = rt.block_on([](Runtime& rt) -> asio::awaitable<Seen> {
    Seen s;
    s.before_on_io = rt.in_io_thread();
    s.value = co_await rt.run_blocking([&] {
      s.work_on_io = rt.in_io_thread();
      s.work_on_pool = rt.in_blocking_thread();
      return 42;
    });
    s.after_on_io = rt.in_io_thread();
    try {
      co_await rt.run_blocking([] { throw std::runtime_error("disk on fire"); });
    } catch (const std::runtime_error& e) {
      s.error = e.what();
    }
    co_return s;
  }(rt));
  EXPECT_TRUE(seen.before_on_io);
  EXPECT_FALSE(seen.work_on_io);
  EXPECT_TRUE(seen.work_on_pool);
  EXPECT_TRUE(seen.after_on_io);
  EXPECT_EQ(seen.value, 42);
  EXPECT_EQ(seen.error, "disk on fire");
  EXPECT_FALSE(rt.in_io_thread());
}

TEST(Runtime, AbortDuringBlockingWorkWaitsForItThenStops) {
  Runtime rt;
  std::promise<void> entered, release;
  auto release_future = release.get_future();
  std::atomic<bool> work_done = false, resumed_past = false;
  auto task = rt.spawn([](Runtime& rt, std::promise<void>& entered, std::future<void>& release,
                          std::atomic<bool>& work_done,
                          std::atomic<bool>& resumed_past) -> asio::awaitable<void> {
    co_await rt.run_blocking([&] {
      entered.set_value();
      release.wait();
      work_done = true;
    });
    co_await sleep_for(1h);
    resumed_past = true;
  }(rt, entered, release_future, work_done, resumed_past));
  entered.get_future().wait();
  task.abort();
  release.set_value();
  ASSERT_TRUE(task.wait_for(10s));
  EXPECT_TRUE(work_done);
  EXPECT_FALSE(resumed_past);
}

TEST(Runtime, PostRunsOnAnIoThread) {
  Runtime rt;
  std::promise<bool> on_io;
  rt.post([&] { on_io.set_value(rt.in_io_thread()); });
  EXPECT_TRUE(on_io.get_future().get());
}

// Tasks of the event thread run, suspension after suspension, on one thread that is not an io
// thread; they are aborted and end like any other task.
TEST(Runtime, EventThreadTasksShareOneThreadOfTheirOwn) {
  Runtime rt;
  std::mutex m;
  std::vector<std::thread::id> seen;
  bool on_io = false;
  auto record = [&] {
    std::lock_guard lock(m);
    seen.push_back(std::this_thread::get_id());
    on_io = on_io || rt.in_io_thread();
  };
  auto steps = [](std::function<void()> record) -> asio::awaitable<void> {
    for (int i = 0; i < 3; ++i) {
      record();
      co_await sleep_for(1ms);
    }
  };
  auto first = rt.spawn_on_event_thread(steps(record));
  auto second = rt.spawn_on_event_thread(steps(record));
  auto sleeper =
      rt.spawn_on_event_thread([]() -> asio::awaitable<void> { co_await sleep_for(1h); }());
  ASSERT_TRUE(first.wait_for(10s));
  ASSERT_TRUE(second.wait_for(10s));
  EXPECT_FALSE(sleeper.finished());
  sleeper.abort();
  ASSERT_TRUE(sleeper.wait_for(10s));

  std::promise<std::thread::id> io_thread;
  rt.post([&] { io_thread.set_value(std::this_thread::get_id()); });
  const auto io_id = io_thread.get_future().get();
  std::lock_guard lock(m);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), seen.front()), 6);
  EXPECT_NE(seen.front(), io_id);
  EXPECT_NE(seen.front(), std::this_thread::get_id());
  EXPECT_FALSE(on_io);
}

}  // namespace
}  // namespace pravik::net
