#pragma once
// The known League Client connection, shared by the watcher (writer) and every League client
// command (readers). Commands copy the connection out and never hold the lock across a request.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace pravik::lcu {

struct LcuConnection {
  std::uint16_t port = 0;
  std::string auth_token;  // kept in memory only; never logged or shown

  bool operator==(const LcuConnection&) const = default;
};

class LcuState {
 public:
  std::optional<LcuConnection> connection() const {
    std::lock_guard lock(m_);
    return connection_;
  }
  bool connected() const {
    std::lock_guard lock(m_);
    return connection_.has_value();
  }
  void set(std::optional<LcuConnection> connection) {
    std::lock_guard lock(m_);
    connection_ = std::move(connection);
  }

 private:
  mutable std::mutex m_;
  std::optional<LcuConnection> connection_;
};

}  // namespace pravik::lcu
