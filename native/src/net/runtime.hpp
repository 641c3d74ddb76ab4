// The asynchronous run time: a few io threads for network work and timers, a separate pool for
// blocking file work, and tasks that can be aborted.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace pravik::net {

namespace asio = boost::asio;

namespace detail {
struct TaskState;
}

// Handle of a spawned task. Copies refer to the same task; dropping every handle does not stop it.
class TaskHandle {
 public:
  TaskHandle() = default;

  // Terminal cancellation: the task stops at its next suspension point. Callable from any thread;
  // does nothing once the task has finished.
  void abort() const;
  bool finished() const;
  // Blocks until the task has finished or the time is up; true when it finished. Never call it from
  // an io thread: the task may need that thread to finish.
  bool wait_for(std::chrono::steady_clock::duration timeout) const;
  void wait() const;

  bool valid() const noexcept { return state_ != nullptr; }

 private:
  friend class Runtime;
  explicit TaskHandle(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TaskState> state_;
};

struct RuntimeOptions {
  unsigned io_threads = 2;        // clamped to 2..4
  unsigned blocking_threads = 2;  // at least 1
  // Called on the thread whose handler threw; that thread then goes on running handlers. Unset:
  // a line on standard error. Start-up installs the crash report here. Must not block for long.
  std::function<void(std::exception_ptr)> on_exception;
};

class Runtime {
 public:
  // An exception escaping a handler or a plain function run here ends neither its thread nor the
  // process: it goes to options.on_exception. The task that was waiting on that handler never
  // resumes. (An exception escaping a spawned task only ends that task.)
  explicit Runtime(RuntimeOptions options = {});
  // Stops the io threads and the blocking pool and joins them; unfinished tasks are dropped.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor() const;

  // Starts a task on its own strand. An exception escaping the task ends it; it is not rethrown.
  TaskHandle spawn(asio::awaitable<void> task);

  // Starts a task on the event thread: one more thread, started on first use, that runs only such
  // tasks. Whatever the task waits for completes on that thread and resumes the task there, with
  // no hand-over between threads, so a wake-up costs one thread's wake-up. For long-lived tasks
  // that mostly wait on the network and do little per wake-up; they share the thread, so none may
  // block it. Otherwise as spawn().
  TaskHandle spawn_on_event_thread(asio::awaitable<void> task);

  // Runs a plain function on an io thread.
  void post(std::function<void()> fn);

  // Runs fn on the blocking pool and resumes the caller with its result (or its exception). The
  // function always runs to its end; a caller aborted meanwhile stops at its next suspension point.
  template <class F>
  asio::awaitable<std::invoke_result_t<F&>> run_blocking(F fn) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      co_await run_blocking_void([&fn] { fn(); });
    } else {
      std::optional<R> out;
      co_await run_blocking_void([&fn, &out] { out.emplace(fn()); });
      co_return std::move(*out);
    }
  }

  // Runs an awaitable as a task and blocks the calling thread until it ends; returns its value or
  // rethrows its exception. For plain threads only: never call it from an io thread.
  template <class T>
  T block_on(asio::awaitable<T> task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    std::exception_ptr error;
    spawn(capture(std::move(task), out, error)).wait();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*out);
  }

  bool in_io_thread() const;
  bool in_blocking_thread() const;

 private:
  asio::awaitable<void> run_blocking_void(std::function<void()> fn);
  TaskHandle spawn_serial(const asio::any_io_executor& serial, asio::awaitable<void> task);

  template <class T, class Out>
  static asio::awaitable<void> capture(asio::awaitable<T> task, Out& out,
                                       std::exception_ptr& error) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        out.emplace(true);
      } else {
        out.emplace(co_await std::move(task));
      }
    } catch (...) {
      error = std::current_exception();
    }
  }

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Suspends the calling coroutine for the given time; an abort ends the wait at once.
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace pravik::net
