#include "net/runtime.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pravik::net {

namespace detail {

struct TaskState {
  explicit TaskState(asio::any_io_executor s) : serial(std::move(s)) {}

  // Runs the task's handlers one at a time: a strand, or the event thread's own loop.
  asio::any_io_executor serial;
  // Touched only through `serial`: the signal is not thread-safe.
  asio::cancellation_signal signal;
  bool ended = false;

  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

}  // namespace detail

void TaskHandle::abort() const {
  if (!state_) return;
  auto state = state_;
  asio::dispatch(state->serial, [state] {
    if (!state->ended) state->signal.emit(asio::cancellation_type::terminal);
  });
}

bool TaskHandle::finished() const {
  if (!state_) return true;
  std::lock_guard lock(state_->m);
  return state_->done;
}

bool TaskHandle::wait_for(std::chrono::steady_clock::duration timeout) const {
  if (!state_) return true;
  std::unique_lock lock(state_->m);
  return state_->cv.wait_for(lock, timeout, [&] { return state_->done; });
}

void TaskHandle::wait() const {
  if (!state_) return;
  std::unique_lock lock(state_->m);
  state_->cv.wait(lock, [&] { return state_->done; });
}

namespace {

using ExceptionHook = std::function<void(std::exception_ptr)>;

void print_exception(const std::exception_ptr& e) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    what = ex.what();
  } catch (...) {
    // not a std::exception: nothing more to say about it
  }
  std::fprintf(stderr, "uncaught exception in the run time: %s\n", what.c_str());
}

// A thread of the run time: a throwing handler is handed to the hook and the loop goes on
// (io_context::run may be called again after an exception without a restart).
void run_loop(asio::io_context& context, const ExceptionHook& hook) {
  for (;;) {
    try {
      context.run();
      return;
    } catch (...) {
      const auto e = std::current_exception();
      try {
        if (hook) {
          hook(e);
        } else {
          print_exception(e);
        }
      } catch (...) {
        print_exception(e);  // the hook itself failed; the thread still lives on
      }
    }
  }
}

}  // namespace

struct Runtime::Impl {
  using Work = asio::executor_work_guard<asio::io_context::executor_type>;

  asio::io_context io;
  Work work{io.get_executor()};
  // Blocking file work gets a context of its own, so it never holds up the network.
  asio::io_context blocking;
  Work blocking_work{blocking.get_executor()};
  ExceptionHook on_exception;
  std::vector<std::thread> threads;
  std::vector<std::thread> blocking_threads;

  // The event thread: one loop run by one thread, so its tasks need no strands.
  std::once_flag event_started;
  asio::io_context events{1};
  Work event_work{events.get_executor()};
  std::thread event_thread;
};

Runtime::Runtime(RuntimeOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->on_exception = std::move(options.on_exception);
  Impl& impl = *impl_;
  const unsigned n = std::clamp(options.io_threads, 2u, 4u);
  for (unsigned i = 0; i < n; ++i) {
    impl.threads.emplace_back([&impl] { run_loop(impl.io, impl.on_exception); });
  }
  for (unsigned i = 0; i < std::max(1u, options.blocking_threads); ++i) {
    impl.blocking_threads.emplace_back([&impl] { run_loop(impl.blocking, impl.on_exception); });
  }
}

Runtime::~Runtime() {
  impl_->event_work.reset();
  impl_->events.stop();
  if (impl_->event_thread.joinable()) impl_->event_thread.join();
  impl_->work.reset();
  impl_->io.stop();
  for (auto& t : impl_->threads) t.join();
  impl_->blocking_work.reset();
  impl_->blocking.stop();
  for (auto& t : impl_->blocking_threads) t.join();
}

asio::any_io_executor Runtime::executor() const {
  return impl_->io.get_executor();
}

TaskHandle Runtime::spawn(asio::awaitable<void> task) {
  return spawn_serial(asio::make_strand(impl_->io), std::move(task));
}

TaskHandle Runtime::spawn_on_event_thread(asio::awaitable<void> task) {
  Impl& impl = *impl_;
  std::call_once(impl.event_started, [&impl] {
    impl.event_thread = std::thread([&impl] { run_loop(impl.events, impl.on_exception); });
  });
  return spawn_serial(impl.events.get_executor(), std::move(task));
}

TaskHandle Runtime::spawn_serial(const asio::any_io_executor& serial, asio::awaitable<void> task) {
  auto state = std::make_shared<detail::TaskState>(serial);
  // The completion handler runs through `serial`, so it and abort() never touch the signal at
  // once.
  auto on_done = asio::bind_executor(state->serial, [state](std::exception_ptr) {
    // An escaping exception (an abort included) just ends the task.
    state->ended = true;
    {
      std::lock_guard lock(state->m);
      state->done = true;
    }
    state->cv.notify_all();
  });
  asio::co_spawn(state->serial, std::move(task),
                 asio::bind_cancellation_slot(state->signal.slot(), std::move(on_done)));
  return TaskHandle(std::move(state));
}

void Runtime::post(std::function<void()> fn) {
  asio::post(impl_->io, std::move(fn));
}

asio::awaitable<void> Runtime::run_blocking_void(std::function<void()> fn) {
  std::exception_ptr error;
  // The handler gets no cancellation slot: the caller waits for the function whatever happens,
  // which keeps the references the function holds valid.
  co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(
      [this, &fn, &error](auto handler) {
        asio::post(impl_->blocking, [&fn, &error, h = std::move(handler)]() mutable {
          try {
            fn();
          } catch (...) {
            error = std::current_exception();
          }
          auto ex = asio::get_associated_executor(h);
          asio::post(ex, std::move(h));
        });
      },
      asio::use_awaitable);
  if (error) std::rethrow_exception(error);
}

bool Runtime::in_io_thread() const {
  return impl_->io.get_executor().running_in_this_thread();
}

bool Runtime::in_blocking_thread() const {
  return impl_->blocking.get_executor().running_in_this_thread();
}

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace pravik::net
