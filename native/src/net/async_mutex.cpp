#include "net/async_mutex.hpp"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>

namespace pravik::net {

using boost::system::error_code;

// One queued lock() call. Its state moves once, under the mutex, from waiting to either granted
// (by a release) or cancelled (by the waiter's cancellation slot); whoever moves it first wins.
struct AsyncMutex::Waiter {
  enum class State { waiting, granted, cancelled };
  virtual ~Waiter() = default;
  // Resumes the waiting coroutine on its own executor, never inline.
  virtual void complete(std::shared_ptr<Waiter> self, error_code ec) = 0;

  State state = State::waiting;
  std::list<std::shared_ptr<Waiter>>::iterator pos;
};

namespace {

template <class Handler>
struct WaiterFor final : AsyncMutex::Waiter {
  explicit WaiterFor(Handler&& h) : handler(std::move(h)) {}

  void complete(std::shared_ptr<Waiter> self, error_code ec) override {
    auto ex = asio::get_associated_executor(handler);
    asio::post(ex, [self = std::move(self), this, ec]() mutable {
      // The slot is cleared on the waiter's own executor, where it is also emitted.
      auto slot = asio::get_associated_cancellation_slot(handler);
      if (slot.is_connected()) slot.clear();
      std::move(handler)(ec);
    });
  }

  Handler handler;
};

}  // namespace

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    unlock();
    mutex_ = std::exchange(other.mutex_, nullptr);
  }
  return *this;
}

void AsyncMutex::Guard::unlock() noexcept {
  if (auto* m = std::exchange(mutex_, nullptr)) m->release();
}

asio::awaitable<AsyncMutex::Guard> AsyncMutex::lock() {
  {
    std::lock_guard lock(m_);
    if (!locked_ && queue_.empty()) {
      locked_ = true;
      co_return Guard(this);
    }
  }
  co_await asio::async_initiate<const asio::use_awaitable_t<>, void(error_code)>(
      [this](auto handler) {
        auto slot = asio::get_associated_cancellation_slot(handler);
        std::shared_ptr<Waiter> waiter =
            std::make_shared<WaiterFor<decltype(handler)>>(std::move(handler));
        // Assigned before the waiter is visible to release(): both the slot and the completion
        // run on this coroutine's executor, which is busy with this initiation until it returns.
        if (slot.is_connected()) {
          slot.assign([this, weak = std::weak_ptr<Waiter>(waiter)](asio::cancellation_type) {
            auto w = weak.lock();
            if (!w) return;
            {
              std::lock_guard lock(m_);
              if (w->state != Waiter::State::waiting) return;
              w->state = Waiter::State::cancelled;
              queue_.erase(w->pos);
            }
            w->complete(w, asio::error::operation_aborted);
          });
        }
        std::unique_lock lock(m_);
        if (!locked_ && queue_.empty()) {
          // Released between the fast path above and here.
          locked_ = true;
          waiter->state = Waiter::State::granted;
          lock.unlock();
          waiter->complete(waiter, {});
          return;
        }
        waiter->pos = queue_.insert(queue_.end(), waiter);
      },
      asio::use_awaitable);
  co_return Guard(this);
}

std::size_t AsyncMutex::queued() const {
  std::lock_guard lock(m_);
  return queue_.size();
}

void AsyncMutex::release() noexcept {
  std::shared_ptr<Waiter> next;
  {
    std::lock_guard lock(m_);
    if (queue_.empty()) {
      locked_ = false;
      return;
    }
    next = std::move(queue_.front());
    queue_.pop_front();
    next->state = Waiter::State::granted;
  }
  // The lock stays taken: it now belongs to `next`.
  next->complete(next, {});
}

}  // namespace pravik::net
