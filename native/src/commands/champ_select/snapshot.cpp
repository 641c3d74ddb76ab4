/*
 * Keeps the champion-select snapshot in order and turns it into JSON. sort_unique gives id lists
 * the ascending, repeat-free form that the document readers share, two methods adjust a snapshot
 * in place, and the to_json functions build nested arrays and objects in the storage the caller
 * passes.
 */
#include "commands/champ_select/snapshot.hpp"

#include <boost/json/serialize.hpp>

#include <algorithm>

namespace pravik::champ_select {

namespace bj = boost::json;

void sort_unique(std::vector<std::int32_t>& ids) {
  // std::unique drops only neighbouring repeats, so sorting has to come first: 5, 3, 5 becomes 3,
  // 5, 5 and then 3, 5.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

void ChampSelectSnapshot::clear_champ_select() {
  // The phase is moved out before the whole snapshot is overwritten with defaults, and is the only
  // field that survives.
  std::string kept = std::move(phase);
  *this = ChampSelectSnapshot{};
  phase = std::move(kept);
}

void ChampSelectSnapshot::retain_local_availability() {
  // Without a list none is created; the member stays none and is written as null.
  if (!pickable_champion_ids) return;
  auto& ids = *pickable_champion_ids;
  for (const std::int32_t own : {champion_id, champion_pick_intent}) {
    // With the list 10, 30, champion 0 and intent 22, the 0 is passed over and the result is 10,
    // 22, 30.
    if (own > 0 && std::find(ids.begin(), ids.end(), own) == ids.end()) ids.push_back(own);
  }
  sort_unique(ids);
}

namespace {

bj::array ids_json(const std::vector<std::int32_t>& ids, const bj::storage_ptr& storage) {
  bj::array out(storage);
  out.reserve(ids.size());
  for (const auto id : ids) out.emplace_back(id);
  return out;
}

bj::array picks_json(const std::vector<EnemyPick>& picks, const bj::storage_ptr& storage) {
  bj::array out(storage);
  out.reserve(picks.size());
  for (const auto& pick : picks) out.push_back(to_json(pick, storage));
  return out;
}

}  // namespace

bj::value to_json(const EnemyPick& pick, bj::storage_ptr storage) {
  bj::object o(std::move(storage));
  o.reserve(3);
  o.emplace("cellId", pick.cell_id);
  o.emplace("championId", pick.champion_id);
  o.emplace("assignedPosition", pick.assigned_position);
  return o;
}

bj::value to_json(const ChampSelectSnapshot& s, bj::storage_ptr storage) {
  // The storage is copied, not moved, because the nested lists below still need it.
  bj::object o(storage);
  o.reserve(18);
  o.emplace("phase", s.phase);
  o.emplace("queueId", s.queue_id);
  o.emplace("gameMode", s.game_mode);
  o.emplace("localCellId", s.local_cell_id);
  o.emplace("championId", s.champion_id);
  o.emplace("championPickIntent", s.champion_pick_intent);
  o.emplace("canHoverChampion", s.can_hover_champion);
  o.emplace("pickLockedIn", s.pick_locked_in);
  o.emplace("assignedPosition", s.assigned_position);
  o.emplace("spell1Id", s.spell1_id);
  o.emplace("spell2Id", s.spell2_id);
  o.emplace("enemyPicks", picks_json(s.enemy_picks, storage));
  o.emplace("allyPicks", picks_json(s.ally_picks, storage));
  o.emplace("bannedChampionIds", ids_json(s.banned_champion_ids, storage));
  o.emplace("myTeamBans", ids_json(s.my_team_bans, storage));
  o.emplace("theirTeamBans", ids_json(s.their_team_bans, storage));
  o.emplace("unavailableChampionIds", ids_json(s.unavailable_champion_ids, storage));
  if (s.pickable_champion_ids) {
    o.emplace("pickableChampionIds", ids_json(*s.pickable_champion_ids, storage));
  } else {
    // The key is written even without a list, so a reader can tell null from an empty array.
    o.emplace("pickableChampionIds", nullptr);
  }
  return o;
}

std::string to_json_text(const ChampSelectSnapshot& snapshot) {
  return bj::serialize(to_json(snapshot));
}

}  // namespace pravik::champ_select
