/*
 * Follows the League client as it comes, goes and restarts, and keeps the stored connection, the
 * WebSocket task and the page in step with it. watch_lcu() repeats LcuWatcher::pass() at a fixed
 * interval. Each pass compares the stored connection with what the detector finds, stores any
 * change, then starts or stops the task and sends the page its events.
 */
#include "lib/watcher.hpp"

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "commands/champ_select/snapshot.hpp"
#include "lib/log.hpp"

namespace pravik {
namespace {

std::optional<lcu::DiscoveredClient> as_discovered(const std::optional<lcu::LcuConnection>& c) {
  if (!c) return std::nullopt;
  return lcu::DiscoveredClient{c->port, c->auth_token};
}

std::optional<lcu::LcuConnection> as_connection(const std::optional<lcu::DiscoveredClient>& c) {
  if (!c) return std::nullopt;
  return lcu::LcuConnection{c->port, c->auth_token};
}

enum class Transition { none, detected, gone, restarted };

}  // namespace

// detector_ is built from options_, so options_ must be declared before it. The reader is moved
// out in doing so and must not be used from options_ afterwards.
LcuWatcher::LcuWatcher(WatcherShared shared, WatcherOptions options)
    : shared_(std::move(shared)),
      options_(std::move(options)),
      detector_(std::move(options_.reader), options_.probe) {
  if (!options_.info_line) {
    options_.info_line = [](std::string_view line) { log::info("", line); };
  }
}

void LcuWatcher::start_task(const lcu::LcuConnection& connection) {
  auto task = lcu_ws::spawn_ws_task(*shared_.runtime, shared_.emit, shared_.champ_select,
                                    connection, options_.ws);
  shared_.tasks->put(std::move(task));
}

void LcuWatcher::stop_task() {
  // take() removes the task from the shared state, so the slot is free for the next start_task().
  if (auto task = shared_.tasks->take()) task->abort();
}

void LcuWatcher::pass() {
  const auto known = shared_.lcu->connection();
  const auto found = as_connection(detector_.check(as_discovered(known)));

  // The watcher is the only writer of LcuState, so what it read above is still what is held.
  Transition transition = Transition::none;
  if (!known && found) {
    options_.info_line("LCU detected \u2014 port: " + std::to_string(found->port));
    transition = Transition::detected;
  } else if (known && !found) {
    options_.info_line("LCU disconnected");
    transition = Transition::gone;
  } else if (known && found && *known != *found) {
    options_.info_line("LCU restarted \u2014 port: " + std::to_string(found->port));
    transition = Transition::restarted;
  }
  // Stored before any task starts or event goes out, so whoever reacts to those finds the new
  // connection. With port 5000 stored and 5001 found, this replaces the connection directly,
  // without an empty state in between.
  if (transition != Transition::none) shared_.lcu->set(found);

  switch (transition) {
    case Transition::none:
      break;
    case Transition::detected:
      start_task(*found);
      break;
    case Transition::gone:
      stop_task();
      champ_select::reset_champ_select_state(shared_.champ_select.get());
      shared_.emit(std::string(champ_select::update_event),
                   champ_select::to_json(champ_select::ChampSelectSnapshot{}));
      break;
    case Transition::restarted: {
      stop_task();
      // The page still shows what the old client published last; the new task publishes only
      // what differs from idle, so a champion select left on the page would stay there.
      const bool published = shared_.champ_select &&
                             shared_.champ_select->get() != champ_select::ChampSelectSnapshot{};
      // Must follow the comparison above: once reset, the state would no longer tell whether the
      // page has something to clear.
      champ_select::reset_champ_select_state(shared_.champ_select.get());
      if (published) {
        shared_.emit(std::string(champ_select::update_event),
                     champ_select::to_json(champ_select::ChampSelectSnapshot{}));
      }
      start_task(*found);
      break;
    }
  }
  // Sent on every pass, changed or not, so a page that begins listening late learns the status
  // within about one interval.
  shared_.emit(std::string(lcu_status_event), boost::json::value(found.has_value()));
}

void watch_lcu(WatcherShared shared, WatcherOptions options, std::stop_token stop) {
  // Copied out first, because options is moved into the watcher on the next line.
  const auto interval = options.interval;
  LcuWatcher watcher(std::move(shared), std::move(options));
  std::mutex m;
  std::condition_variable_any wake;
  while (!stop.stop_requested()) {
    watcher.pass();
    std::unique_lock lock(m);
    // The predicate is always false, so only the interval or a stop request ends the wait; a stop
    // does not have to sit out the interval. The mutex guards no data and is there because the
    // wait needs one.
    wake.wait_for(lock, stop, interval, [] { return false; });
  }
}

}  // namespace pravik
