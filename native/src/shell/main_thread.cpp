#include "shell/main_thread.hpp"

#include <glib.h>

#include <mutex>
#include <vector>

namespace pravik::shell {
namespace {

// One source drains every task posted from other threads. A poster wakes the main loop only when
// the queue was empty, and never under a lock the main thread takes: a fresh idle source per task
// woke the loop while holding the context's lock, and the main thread then blocked on it. The
// queue and the batch being run trade places, so that both keep their storage and a task posted
// costs no allocation of the queue's own.
struct TaskSource {
  GSource source;
  std::mutex* mutex;
  std::vector<std::function<void()>>* tasks;
  std::vector<std::function<void()>>* batch;  // main thread only
};

bool has_tasks(GSource* source) {
  auto* s = reinterpret_cast<TaskSource*>(source);
  std::lock_guard lock(*s->mutex);
  return !s->tasks->empty();
}

gboolean prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return has_tasks(source) ? TRUE : FALSE;
}

gboolean check(GSource* source) {
  return has_tasks(source) ? TRUE : FALSE;
}

gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
  auto* s = reinterpret_cast<TaskSource*>(source);
  s->batch->clear();  // empty already, unless a task of the last batch threw
  {
    std::lock_guard lock(*s->mutex);
    s->batch->swap(*s->tasks);
  }
  // A task may post further tasks: they go to the other vector, for the next dispatch.
  for (auto& task : *s->batch) task();
  s->batch->clear();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs task_source_funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

struct MainQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
  std::vector<std::function<void()>> batch;

  MainQueue() {
    GSource* source = g_source_new(&task_source_funcs, sizeof(TaskSource));
    auto* s = reinterpret_cast<TaskSource*>(source);
    s->mutex = &mutex;
    s->tasks = &tasks;
    s->batch = &batch;
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_name(source, "pravik main-thread tasks");
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }
};

MainQueue& main_queue() {
  // Lives as long as the default context it is attached to: the whole process.
  static auto* queue = new MainQueue();
  return *queue;
}

}  // namespace

void post_to_main(std::function<void()> task) {
  MainQueue& queue = main_queue();
  bool was_empty = false;
  {
    std::lock_guard lock(queue.mutex);
    was_empty = queue.tasks.empty();
    queue.tasks.push_back(std::move(task));
  }
  if (was_empty) g_main_context_wakeup(g_main_context_default());
}

bool on_main_thread() {
  return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

}  // namespace pravik::shell
