#include "shell/main_thread.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace pravik::shell {
namespace {

using Clock = std::chrono::steady_clock;

// One source drains every task posted from other threads. A poster wakes the main loop only when
// no wake-up is on its way yet, and never under a lock the main thread takes: a fresh idle source
// per task woke the loop while holding the context's lock, and the main thread then blocked on
// it. The queue and the batch being run trade places, so that both keep their storage and a task
// posted costs no allocation of the queue's own.
//
// A batched task that comes within batch_interval of the last drain arms a timer instead of
// waking the loop: the kernel wakes it when the interval is over, once for all that came
// meanwhile, and the poster pays no wake-up of another thread.
struct MainQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
  std::vector<std::function<void()>> batch;  // main thread only
  bool woken = false;                        // a wake-up is on its way for the queued tasks
  bool timer_armed = false;
  Clock::time_point last_drain{};
  int timer_fd = -1;
  gpointer timer_tag = nullptr;

  MainQueue();

  void set_timer(Clock::duration delay) {
    itimerspec spec{};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(delay).count();
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    // Setting the timer also clears an expiry not yet read, so a disarmed timer never polls ready.
    ::timerfd_settime(timer_fd, 0, &spec, nullptr);
  }

  // Under the lock. True when the caller must wake the main loop (after releasing the lock).
  bool push(std::function<void()> task, bool batched) {
    tasks.push_back(std::move(task));
    if (woken || (batched && timer_armed)) return false;
    if (batched && timer_fd >= 0) {
      const auto now = Clock::now();
      if (now < last_drain + batch_interval) {
        set_timer(last_drain + batch_interval - now);
        timer_armed = true;
        return false;
      }
    }
    woken = true;
    return true;
  }
};

struct TaskSource {
  GSource source;
  MainQueue* queue;
};

bool has_tasks(GSource* source) {
  MainQueue& q = *reinterpret_cast<TaskSource*>(source)->queue;
  std::lock_guard lock(q.mutex);
  return !q.tasks.empty();
}

gboolean prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return has_tasks(source) ? TRUE : FALSE;
}

gboolean check(GSource* source) {
  MainQueue& q = *reinterpret_cast<TaskSource*>(source)->queue;
  // A timer that fired is disarmed by the dispatch, so that the loop does not spin on it.
  const bool fired =
      q.timer_tag != nullptr && (g_source_query_unix_fd(source, q.timer_tag) & G_IO_IN) != 0;
  return fired || has_tasks(source) ? TRUE : FALSE;
}

gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
  MainQueue& q = *reinterpret_cast<TaskSource*>(source)->queue;
  q.batch.clear();  // empty already, unless a task of the last batch threw
  {
    std::lock_guard lock(q.mutex);
    q.batch.swap(q.tasks);
    q.woken = false;
    q.last_drain = Clock::now();
    if (q.timer_armed) {
      q.set_timer(Clock::duration::zero());
      q.timer_armed = false;
    }
  }
  // A task may post further tasks: they go to the other vector, for the next dispatch.
  for (auto& task : q.batch) task();
  q.batch.clear();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs task_source_funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

MainQueue::MainQueue() {
  GSource* source = g_source_new(&task_source_funcs, sizeof(TaskSource));
  reinterpret_cast<TaskSource*>(source)->queue = this;
  // Without a timer, batched tasks wake the loop as plain ones do.
  timer_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_fd >= 0) timer_tag = g_source_add_unix_fd(source, timer_fd, G_IO_IN);
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_name(source, "pravik main-thread tasks");
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

MainQueue& main_queue() {
  // Lives as long as the default context it is attached to: the whole process.
  static auto* queue = new MainQueue();
  return *queue;
}

void post(std::function<void()> task, bool batched) {
  MainQueue& queue = main_queue();
  bool wake = false;
  {
    std::lock_guard lock(queue.mutex);
    wake = queue.push(std::move(task), batched);
  }
  if (wake) g_main_context_wakeup(g_main_context_default());
}

}  // namespace

void post_to_main(std::function<void()> task) {
  post(std::move(task), false);
}

void post_to_main_batched(std::function<void()> task) {
  post(std::move(task), true);
}

bool on_main_thread() {
  return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

}  // namespace pravik::shell
