#include "commands/champ_select/champ_select_state.hpp"

namespace pravik::champ_select {

void emit_if_changed(const EmitEvent& emit, ChampSelectState* state,
                     const ChampSelectSnapshot& previous, const ChampSelectSnapshot& current) {
  if (previous == current) return;
  if (state != nullptr) state->set(current);
  if (!emit) return;
  try {
    emit(std::string(update_event), to_json(current));
  } catch (...) {
    // A page that cannot be reached misses one update; the next change or the snapshot
    // command brings it level again.
  }
}

void reset_champ_select_state(ChampSelectState* state) {
  if (state != nullptr) state->set(ChampSelectSnapshot{});
}

boost::json::value lcu_get_champ_select_snapshot(const ChampSelectState* state) {
  return to_json(state != nullptr ? state->get() : ChampSelectSnapshot{});
}

}  // namespace pravik::champ_select
