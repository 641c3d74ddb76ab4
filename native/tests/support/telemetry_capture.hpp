#pragma once
// An analytics client that keeps what it is given. Telemetry is installed once per process, so
// there is one such client per test program, switched on at first use; a test notes how many
// events there were before it acts and waits for the ones it expects after that.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/telemetry.hpp"

namespace pravik::test {

class CapturingClient : public telemetry::AnalyticsClient {
 public:
  // The process's telemetry client, installed and switched on under `install_id` at first use.
  static CapturingClient& installed(const std::string& install_id = "test-install-id") {
    static const std::shared_ptr<CapturingClient> client = [&] {
      auto c = std::make_shared<CapturingClient>();
      telemetry::install(telemetry::Telemetry::start(c));
      telemetry::set_enabled(true);
      telemetry::set_install_id(install_id);
      return c;
    }();
    return *client;
  }

  Result<void> capture(const telemetry::Event& event) override {
    std::lock_guard lock(m_);
    events_.push_back(event);
    cv_.notify_all();
    return {};
  }

  std::size_t count() {
    std::lock_guard lock(m_);
    return events_.size();
  }

  // The events after the first `from` once there are `count` of them, or as many as came before
  // the deadline.
  std::vector<telemetry::Event> wait_for(std::size_t from, std::size_t count,
                                         std::chrono::seconds deadline = std::chrono::seconds(10)) {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, deadline, [&] { return events_.size() >= from + count; });
    return {events_.begin() + static_cast<std::ptrdiff_t>(std::min(from, events_.size())),
            events_.end()};
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<telemetry::Event> events_;
};

}  // namespace pravik::test
