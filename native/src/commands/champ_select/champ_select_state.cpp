#include "commands/champ_select/champ_select_state.hpp"

#include <boost/json/monotonic_resource.hpp>

namespace pravik::champ_select {

namespace {
// A snapshot with full lists (some 170 pickable champions) fits.
constexpr std::size_t payload_arena_size = 8 * 1024;
}  // namespace

void emit_if_changed(const EmitEvent& emit, ChampSelectState* state,
                     const ChampSelectSnapshot& previous, const ChampSelectSnapshot& current) {
  if (previous == current) return;
  if (state != nullptr) state->set(current);
  if (!emit) return;
  try {
    // The payload lives only until the shell has serialised it: one arena instead of an
    // allocation per key and list, shared so that a payload kept longer stays valid.
    emit(std::string(update_event),
         to_json(current, boost::json::make_shared_resource<boost::json::monotonic_resource>(
                              payload_arena_size)));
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
