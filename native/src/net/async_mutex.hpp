// A fair asynchronous lock: waiters are served strictly in the order they asked, and a release
// hands the lock straight to the next waiter, so nobody can barge in.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

namespace pravik::net {

namespace asio = boost::asio;

class AsyncMutex {
 public:
  // Holds the lock until it is destroyed or unlock() is called; move-only.
  class Guard {
   public:
    Guard() = default;
    Guard(Guard&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { unlock(); }

    void unlock() noexcept;
    bool owns_lock() const noexcept { return mutex_ != nullptr; }

   private:
    friend class AsyncMutex;
    explicit Guard(AsyncMutex* mutex) : mutex_(mutex) {}
    AsyncMutex* mutex_ = nullptr;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // Waits for the lock. A waiter cancelled while queued leaves the queue (the coroutine sees
  // operation_aborted) without taking the lock from anyone.
  asio::awaitable<Guard> lock();

  // How many lock() calls wait right now; for diagnostics and tests.
  std::size_t queued() const;

  struct Waiter;

 private:
  void release() noexcept;

  mutable std::mutex m_;
  bool locked_ = false;
  std::list<std::shared_ptr<Waiter>> queue_;
};

}  // namespace pravik::net
