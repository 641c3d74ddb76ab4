#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace pravik::shell::plugins {

// One thread that runs tasks in the order they were posted, and timed tasks once their time has
// come. What it runs never overlaps, so the state only its tasks touch needs no lock.
class Worker {
 public:
  using Clock = std::chrono::steady_clock;
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  Worker();
  // Runs the tasks already posted, drops the timers that have not come due, and joins the thread.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void post(Task task);
  // Runs `task` at `when` (or soon after); cancel() before then drops it.
  TimerId post_at(Clock::time_point when, Task task);
  void cancel(TimerId id);
  // Blocks until every task posted before the call has run. Not from the worker's own tasks.
  void drain();

  bool on_worker_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::map<TimerId, std::pair<Clock::time_point, Task>> timers_;
  TimerId next_timer_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace pravik::shell::plugins
