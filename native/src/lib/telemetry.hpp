#pragma once
// Error and crash reports to the product-analytics service.
//
// Nothing is sent until the page hands over a non-empty install id, and nothing while the page's
// switch is off. Reports never wait for the network and never fail: events go through a bounded
// queue (128) to one sender thread; a full queue drops the event.
#include <boost/json/object.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace pravik::telemetry {

namespace bj = boost::json;

struct Event {
  std::string name;
  std::string distinct_id;
  bj::object properties;
};

// The analytics service's capture call; blocking, one event per call.
class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual Result<void> capture(const Event& event) = 0;
};

inline constexpr std::size_t queue_capacity = 128;
inline constexpr std::string_view source_tag = "desktop.native";
inline constexpr std::string_view panic_type = "panic";

// Starts `body` on a new detached thread, or says why the system could not.
using SpawnThread = std::function<Result<void>(std::function<void()> body)>;
Result<void> spawn_detached(std::function<void()> body);

// A thread telemetry needs could not start: prints "failed to spawn thread: {reason}" on standard
// error and ends the process with status 101, as any fatal start-up fault does.
[[noreturn]] void spawn_failed(std::string_view reason);

// The telemetry state: switch, install id, client and the queue's sending end.
class Telemetry {
 public:
  // Starts the sender thread; it lives as long as the returned object (or the process). Both the
  // sender and the crash path's send thread start through `spawn`; when one cannot start, the
  // process ends through spawn_failed().
  static std::shared_ptr<Telemetry> start(std::shared_ptr<AnalyticsClient> client,
                                          SpawnThread spawn = spawn_detached);
  ~Telemetry();
  Telemetry(const Telemetry&) = delete;
  Telemetry& operator=(const Telemetry&) = delete;

  void set_enabled(bool enabled);
  void set_install_id(std::string id);

  // None while the switch is off or no install id is known.
  std::optional<Event> build_event(std::string_view name, const bj::value& properties) const;
  // Builds and queues without waiting; a full queue drops the event.
  void capture(std::string_view name, const bj::value& properties);
  // The crash path: sends on a thread of its own and waits for it at most `wait`.
  void capture_blocking(Event event, std::chrono::milliseconds wait) const;

  struct Impl;

 private:
  explicit Telemetry(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

bj::object exception_props(std::string_view type, std::string_view value, bool handled,
                           const bj::value& extra);

// The fixed properties added to every event; they replace caller properties of the same name.
bj::object fixed_properties();

// Process-wide slot, set once by `install`; while unset every operation below does nothing.
void install(std::shared_ptr<Telemetry> telemetry);
std::shared_ptr<Telemetry> current();

void set_enabled(bool enabled);
void set_install_id(std::string id);
void report_err(std::string_view scope, std::string_view message);
void report_ws_err(std::string_view stage, std::string_view error);
void report_lcu_err(std::string_view scope, std::string_view message, bool connected);

// A crash of the native side: location "{file}:{line}:{column}", message, backtrace text.
void report_panic(std::string_view location, std::string_view message, std::string_view backtrace);

}  // namespace pravik::telemetry
