/*
 * Callers add work under the mutex and wake the loop, which picks one task at a time and runs it
 * with the mutex released, so a task may itself post or cancel. Queued tasks go ahead of due
 * timers. Stopping counts only once the queue is empty, so tasks posted earlier still run.
 */
#include "shell/plugins/worker.hpp"

#include <future>
#include <optional>

namespace pravik::shell::plugins {

Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Worker::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_all();
}

Worker::TimerId Worker::post_at(Clock::time_point when, Task task) {
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    id = next_timer_++;
    timers_.emplace(id, std::make_pair(when, std::move(task)));
  }
  wake_.notify_all();
  return id;
}

void Worker::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

void Worker::drain() {
  std::promise<void> done;
  auto finished = done.get_future();
  post([&done] { done.set_value(); });
  finished.wait();
}

void Worker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::optional<Task> next;
    if (!queue_.empty()) {
      next = std::move(queue_.front());
      queue_.pop_front();
    } else if (stopping_) {
      return;
    } else {
      auto due = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // The map is ordered by id and the comparison is strict, so of two timers with the same
        // time the one set first wins.
        if (due == timers_.end() || it->second.first < due->second.first) due = it;
      }
      if (due == timers_.end()) {
        wake_.wait(lock);
        continue;
      }
      if (Clock::now() < due->second.first) {
        wake_.wait_until(lock, due->second.first);
        // Chooses afresh after waking, since a post, an earlier timer or a cancel may have changed
        // what comes next.
        continue;
      }
      next = std::move(due->second.second);
      timers_.erase(due);
    }
    lock.unlock();
    (*next)();
    lock.lock();
  }
}

}  // namespace pravik::shell::plugins
