#pragma once
// The snapshot last published to the page, and its publication as "champ-select:update".
#include <boost/json/value.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "commands/champ_select/snapshot.hpp"

namespace pravik::champ_select {

// The shell's event function (name, payload); callable from any thread.
using EmitEvent = std::function<void(std::string, boost::json::value)>;

inline constexpr std::string_view update_event = "champ-select:update";

// Idle at start. Its lock is held only to store or copy one snapshot.
class ChampSelectState {
 public:
  ChampSelectSnapshot get() const {
    std::lock_guard lock(m_);
    return snapshot_;
  }
  // A copy is assigned over the held snapshot, which keeps its lists' storage.
  void set(const ChampSelectSnapshot& snapshot) {
    std::lock_guard lock(m_);
    snapshot_ = snapshot;
  }
  void set(ChampSelectSnapshot&& snapshot) {
    std::lock_guard lock(m_);
    snapshot_ = std::move(snapshot);
  }

 private:
  mutable std::mutex m_;
  ChampSelectSnapshot snapshot_;
};

// When `current` differs from `previous` (the caller's last snapshot, not the stored one): stores
// a copy in `state` (skipped when null), then emits it with no lock held. Never fails.
void emit_if_changed(const EmitEvent& emit, ChampSelectState* state,
                     const ChampSelectSnapshot& previous, const ChampSelectSnapshot& current);

// Back to idle, without emitting (the watcher emits the idle snapshot itself when it must).
void reset_champ_select_state(ChampSelectState* state);

// The synchronous command: the held snapshot as JSON; the idle one when there is no state.
boost::json::value lcu_get_champ_select_snapshot(const ChampSelectState* state);

}  // namespace pravik::champ_select
