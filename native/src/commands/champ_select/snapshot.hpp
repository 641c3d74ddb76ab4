#pragma once
// The champion-select record sent to the page. Written as one compact JSON object with all
// eighteen keys in a fixed order; two snapshots are equal when every field is.
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pravik::champ_select {

// One champion shown in a cell of either team.
struct EnemyPick {
  std::int32_t cell_id = 0;
  std::int32_t champion_id = 0;  // always above 0
  std::string assigned_position;

  bool operator==(const EnemyPick&) const = default;
};

struct ChampSelectSnapshot {
  std::string phase = "None";
  std::int32_t queue_id = -1;
  std::string game_mode;
  std::int32_t local_cell_id = -1;
  std::int32_t champion_id = 0;
  std::int32_t champion_pick_intent = 0;
  bool can_hover_champion = false;
  bool pick_locked_in = false;
  std::string assigned_position;
  std::int32_t spell1_id = 0;
  std::int32_t spell2_id = 0;
  std::vector<EnemyPick> enemy_picks;  // ordered by cell
  std::vector<EnemyPick> ally_picks;   // ordered by cell, without the local player
  // Ascending, without repeats.
  std::vector<std::int32_t> banned_champion_ids;
  std::vector<std::int32_t> my_team_bans;
  std::vector<std::int32_t> their_team_bans;
  std::vector<std::int32_t> unavailable_champion_ids;
  std::optional<std::vector<std::int32_t>> pickable_champion_ids;  // none: not reported yet

  bool operator==(const ChampSelectSnapshot&) const = default;

  // Every field but the phase back to its idle value.
  void clear_champ_select();
  // Keeps the local player's own champion and pick intent inside a known pickable list.
  void retain_local_availability();
};

// A default-constructed snapshot is the idle one: no champion select.

boost::json::value to_json(const EnemyPick& pick, boost::json::storage_ptr storage = {});
boost::json::value to_json(const ChampSelectSnapshot& snapshot,
                           boost::json::storage_ptr storage = {});
// Compact JSON text: no spaces, no line breaks.
std::string to_json_text(const ChampSelectSnapshot& snapshot);

// Sorts ascending and removes repeats.
void sort_unique(std::vector<std::int32_t>& ids);

}  // namespace pravik::champ_select
