/*
 * Collects what the link's callbacks deliver into lists guarded by one mutex, and hands out copies
 * of those lists to the test thread. A test passes the callbacks to a task, waits on a predicate
 * that reads the copies, then compares them. The callbacks capture the recorder's address, so it
 * must outlive any task that holds them.
 */
#pragma once
// Records what the League client link sends out (event payloads, diagnostic lines, reports) and
// lets a test wait, within a bound, for what it expects.
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/lcu_ws/ws_task.hpp"

namespace pravik::test {

// Equality compares the serialized text, so the order of keys in the payload counts.
struct Sent {
  std::string name;
  std::string payload;  // compact JSON

  bool operator==(const Sent&) const = default;
  friend void PrintTo(const Sent& s, std::ostream* os) { *os << s.name << " " << s.payload; }
};

class Recorder {
 public:
  champ_select::EmitEvent emit() {
    return [this](std::string name, boost::json::value payload) {
      add([&] { events_.push_back({std::move(name), boost::json::serialize(payload)}); });
    };
  }
  // The views are copied into owned strings inside the call, so callers need not keep the text
  // alive.
  lcu_ws::Diagnostics diagnostics() {
    return {
        .error_line = [this](std::string_view l) { add([&] { lines_.emplace_back(l); }); },
        .ws_error = [this](std::string_view stage,
                           std::string_view m) { add([&] { ws_errors_.emplace_back(stage, m); }); },
        .error = [this](std::string_view scope,
                        std::string_view m) { add([&] { errors_.emplace_back(scope, m); }); },
    };
  }
  std::function<void(std::string_view)> info_sink() {
    return [this](std::string_view l) { add([&] { info_.emplace_back(l); }); };
  }

  std::vector<Sent> events() { return get(events_); }
  std::vector<std::string> lines() { return get(lines_); }
  std::vector<std::string> info() { return get(info_); }
  std::vector<std::pair<std::string, std::string>> ws_errors() { return get(ws_errors_); }
  std::vector<std::pair<std::string, std::string>> errors() { return get(errors_); }

  // Events named `name` only, payloads in order.
  std::vector<std::string> payloads(std::string_view name) {
    std::vector<std::string> out;
    for (auto& e : events())
      if (e.name == name) out.push_back(e.payload);
    return out;
  }

  // Waits until pred() holds, at most `bound`; true when it held.
  bool wait(const std::function<bool()>& pred,
            std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    // The predicate runs without the lock because it usually calls the getters, which take this
    // same non-recursive mutex. The 20 ms wait also covers changes that notify nobody, such as the
    // fake client's state.
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::unique_lock lock(m_);
      cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  // Notifies after unlocking, so a woken waiter does not block on the mutex again.
  template <class F>
  void add(F f) {
    {
      std::lock_guard lock(m_);
      f();
    }
    cv_.notify_all();
  }
  template <class T>
  T get(const T& v) {
    std::lock_guard lock(m_);
    return v;
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Sent> events_;
  std::vector<std::string> lines_, info_;
  std::vector<std::pair<std::string, std::string>> ws_errors_, errors_;
};

}  // namespace pravik::test
