/*
 * Turns errors and crashes into analytics events and sends them away from the thread that reports
 * them. The report functions fetch the installed Telemetry through current(), shape the properties
 * with exception_props() and call capture(), which builds the event and offers it to a bounded
 * queue; one sender thread takes events from there and calls the client. A crash skips the queue
 * and uses capture_blocking() instead. Both ways pass through build_event(), so the switch and the
 * install id hold for both.
 */
#include "lib/telemetry.hpp"

#include <sys/utsname.h>

#include <boost/json/value.hpp>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>

namespace pravik::telemetry {
namespace {

// Many producers, one consumer; offering never waits.
class EventQueue {
 public:
  bool try_push(Event e) {
    {
      // The lock ends before the notify, so the woken sender does not run straight into a held
      // mutex. With 128 events waiting, the next one is refused.
      std::lock_guard lock(mutex_);
      if (closed_ || events_.size() >= queue_capacity) return false;
      events_.push_back(std::move(e));
    }
    ready_.notify_one();
    return true;
  }
  std::optional<Event> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !events_.empty(); });
    // Checked before the events: closing ends the sender at once instead of letting it work off
    // what is left.
    if (closed_) return std::nullopt;
    Event e = std::move(events_.front());
    events_.pop_front();
    return e;
  }
  void close() {
    {
      // closed_ changes under the mutex; otherwise pop() could test it, miss the change and then
      // sleep through the notify.
      std::lock_guard lock(mutex_);
      closed_ = true;
      events_.clear();
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> events_;
  bool closed_ = false;
};

std::string machine_arch() {
  utsname u{};
  if (uname(&u) != 0) return "unknown";
  return u.machine;
}

}  // namespace

Result<void> spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    return fail(e.what());
  }
  return {};
}

void spawn_failed(std::string_view reason) {
  // _Exit does not flush the standard streams, so both are flushed by hand. The reason is a view
  // without a promised null at its end, hence the explicit length in the format.
  std::fflush(stdout);
  std::fprintf(stderr, "failed to spawn thread: %.*s\n", static_cast<int>(reason.size()),
               reason.data());
  std::fflush(stderr);
  // Other threads still run; nothing is torn down under them.
  std::_Exit(101);
}

// lock guards install_id and enabled only. The other members are set in start() before the object
// is shared and are not reassigned, and the queue does its own locking.
struct Telemetry::Impl {
  SpawnThread spawn;
  std::shared_ptr<EventQueue> queue;
  std::shared_ptr<AnalyticsClient> client;
  mutable std::shared_mutex lock;
  std::string install_id;
  bool enabled = true;
};

std::shared_ptr<Telemetry> Telemetry::start(std::shared_ptr<AnalyticsClient> client,
                                            SpawnThread spawn) {
  auto impl = std::make_unique<Impl>();
  impl->spawn = std::move(spawn);
  impl->queue = std::make_shared<EventQueue>();
  impl->client = client;
  // The sender holds its own shares, so it never touches a destroyed Telemetry.
  auto started = impl->spawn([queue = impl->queue, client] {
    while (auto event = queue->pop()) {
      (void)client->capture(*event);  // a failed send is neither retried nor reported
    }
  });
  if (!started) spawn_failed(started.error());
  return std::shared_ptr<Telemetry>(new Telemetry(std::move(impl)));
}

Telemetry::Telemetry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Telemetry::~Telemetry() {
  // Wakes the sender and lets it end; events still queued are dropped. There is no join, so a send
  // under way finishes on its own.
  impl_->queue->close();
}

void Telemetry::set_enabled(bool enabled) {
  std::unique_lock lock(impl_->lock);
  impl_->enabled = enabled;
}

void Telemetry::set_install_id(std::string id) {
  std::unique_lock lock(impl_->lock);
  impl_->install_id = std::move(id);
}

std::optional<Event> Telemetry::build_event(std::string_view name,
                                            const bj::value& properties) const {
  Event e;
  {
    // The id is copied under the lock, so the switch and the id come from the same moment; the
    // rest of the event needs no lock.
    std::shared_lock lock(impl_->lock);
    if (!impl_->enabled || impl_->install_id.empty()) return std::nullopt;
    e.distinct_id = impl_->install_id;
  }
  e.name = name;
  if (const auto* o = properties.if_object()) e.properties = *o;
  // Written after the caller's properties, so on a shared key the fixed value wins.
  for (const auto& kv : fixed_properties()) e.properties[kv.key()] = kv.value();
  return e;
}

void Telemetry::capture(std::string_view name, const bj::value& properties) {
  if (auto e = build_event(name, properties)) (void)impl_->queue->try_push(std::move(*e));
}

void Telemetry::capture_blocking(Event event, std::chrono::milliseconds wait) const {
  // The thread may outlast the wait and set the promise after this function has returned, so it
  // shares ownership of the promise rather than referring to a local.
  auto done = std::make_shared<std::promise<void>>();
  auto signal = done->get_future();
  auto started = impl_->spawn([client = impl_->client, event = std::move(event), done] {
    (void)client->capture(event);
    done->set_value();
  });
  if (!started) spawn_failed(started.error());
  signal.wait_for(wait);
}

bj::object exception_props(std::string_view type, std::string_view value, bool handled,
                           const bj::value& extra) {
  bj::object props;
  // The extra properties go in first, so they cannot replace the exception list. A scope of "a"
  // with message "b" gives one entry of type "a" and value "b", next to the property scope "a".
  if (const auto* o = extra.if_object()) props = *o;
  bj::object mechanism{{"handled", handled}, {"synthetic", false}};
  bj::object entry{{"type", type}, {"value", value}, {"mechanism", std::move(mechanism)}};
  props["$exception_list"] = bj::array{std::move(entry)};
  return props;
}

bj::object fixed_properties() {
  // uname is asked once, on first use; later events reuse the answer.
  static const std::string arch = machine_arch();
  return bj::object{
      {"source", source_tag}, {"app_version", "0.3.0"}, {"os", "linux"}, {"os_arch", arch}};
}

namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<Telemetry> telemetry;
};

Slot& slot() {
  static Slot s;
  return s;
}

}  // namespace

void install(std::shared_ptr<Telemetry> telemetry) {
  std::lock_guard lock(slot().mutex);
  // The first installed object stays; a later one is ignored.
  if (!slot().telemetry) slot().telemetry = std::move(telemetry);
}

std::shared_ptr<Telemetry> current() {
  // Returns a share, so the caller can work without the slot's mutex and the object stays alive
  // meanwhile.
  std::lock_guard lock(slot().mutex);
  return slot().telemetry;
}

void set_enabled(bool enabled) {
  if (auto t = current()) t->set_enabled(enabled);
}

void set_install_id(std::string id) {
  if (auto t = current()) t->set_install_id(std::move(id));
}

void report_err(std::string_view scope, std::string_view message) {
  auto t = current();
  if (!t) return;
  t->capture("$exception", exception_props(scope, message, true, bj::object{{"scope", scope}}));
}

void report_ws_err(std::string_view stage, std::string_view error) {
  // These two exact texts are ordinary ends of a connection, not errors. Otherwise a stage of
  // "read" is reported as type "lcu_ws.read".
  if (error == "ws closed by server" || error == "ws stream ended") return;
  auto t = current();
  if (!t) return;
  std::string type = "lcu_ws." + std::string(stage);
  t->capture("$exception",
             exception_props(type, error, true, bj::object{{"scope", "lcu_ws"}, {"stage", stage}}));
}

void report_lcu_err(std::string_view scope, std::string_view message, bool connected) {
  if (message == "LCU not connected") return;
  auto t = current();
  if (!t) return;
  t->capture("$exception",
             exception_props(scope, message, true,
                             bj::object{{"scope", scope}, {"lcu_connected", connected}}));
}

void report_panic(std::string_view location, std::string_view message, std::string_view backtrace) {
  auto t = current();
  if (!t) return;
  auto props = exception_props(panic_type, message, false,
                               bj::object{{"location", location}, {"backtrace", backtrace}});
  // No event means reporting is off, and then no thread is started. Going around the queue keeps a
  // crash from being dropped by a full queue or waiting behind older events.
  if (auto e = t->build_event("$exception", props)) {
    t->capture_blocking(std::move(*e), std::chrono::seconds(1));
  }
}

}  // namespace pravik::telemetry
