/*
 * Checks champion-select snapshots at three levels: the values in one, its JSON form, and its
 * publication through emit_if_changed. Publication::publish passes a callback that hands each
 * payload to check_snapshot_json, which serialises it, reads the text into a SnapshotRecord and
 * compares the converted result with the snapshot. check_snapshot stands apart: publish does not
 * call it, so a target that wants the value rules calls it itself. A failed check aborts, so later
 * steps rely on what earlier ones established.
 */
#include "support/snapshot_checks.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "json/strict.hpp"
#include "support/check.hpp"

namespace pravik::fuzz {

namespace {

namespace bj = boost::json;
using champ_select::ChampSelectSnapshot;
using champ_select::EnemyPick;

// The JSON form read back the strict way: every key required, each value of its type and range.
struct PickRecord {
  std::int32_t cell_id = 0;
  std::int32_t champion_id = 0;
  std::string assigned_position;
};
constexpr auto json_record(json::tag<PickRecord>) {
  return json::record("struct EnemyPick", json::req("cellId", &PickRecord::cell_id),
                      json::req("championId", &PickRecord::champion_id),
                      json::req("assignedPosition", &PickRecord::assigned_position));
}

// Each member has one req entry in json_record, one name in snapshot_keys and one assignment in
// snapshot_of; a new key has to be added to all of them.
struct SnapshotRecord {
  std::string phase;
  std::int32_t queue_id = 0;
  std::string game_mode;
  std::int32_t local_cell_id = 0;
  std::int32_t champion_id = 0;
  std::int32_t champion_pick_intent = 0;
  bool can_hover_champion = false;
  bool pick_locked_in = false;
  std::string assigned_position;
  std::int32_t spell1_id = 0;
  std::int32_t spell2_id = 0;
  std::vector<PickRecord> enemy_picks;
  std::vector<PickRecord> ally_picks;
  std::vector<std::int32_t> banned_champion_ids;
  std::vector<std::int32_t> my_team_bans;
  std::vector<std::int32_t> their_team_bans;
  std::vector<std::int32_t> unavailable_champion_ids;
  std::optional<std::vector<std::int32_t>> pickable_champion_ids;
};
constexpr auto json_record(json::tag<SnapshotRecord>) {
  using R = SnapshotRecord;
  return json::record(
      "struct ChampSelectSnapshot", json::req("phase", &R::phase),
      json::req("queueId", &R::queue_id), json::req("gameMode", &R::game_mode),
      json::req("localCellId", &R::local_cell_id), json::req("championId", &R::champion_id),
      json::req("championPickIntent", &R::champion_pick_intent),
      json::req("canHoverChampion", &R::can_hover_champion),
      json::req("pickLockedIn", &R::pick_locked_in),
      json::req("assignedPosition", &R::assigned_position), json::req("spell1Id", &R::spell1_id),
      json::req("spell2Id", &R::spell2_id), json::req("enemyPicks", &R::enemy_picks),
      json::req("allyPicks", &R::ally_picks),
      json::req("bannedChampionIds", &R::banned_champion_ids),
      json::req("myTeamBans", &R::my_team_bans), json::req("theirTeamBans", &R::their_team_bans),
      json::req("unavailableChampionIds", &R::unavailable_champion_ids),
      json::req("pickableChampionIds", &R::pickable_champion_ids));
}

// check_snapshot_json compares by position, so the order here is part of the rule. With fewer than
// eighteen names the array would still compile, its tail filled with empty views.
constexpr std::array<std::string_view, 18> snapshot_keys = {"phase",
                                                            "queueId",
                                                            "gameMode",
                                                            "localCellId",
                                                            "championId",
                                                            "championPickIntent",
                                                            "canHoverChampion",
                                                            "pickLockedIn",
                                                            "assignedPosition",
                                                            "spell1Id",
                                                            "spell2Id",
                                                            "enemyPicks",
                                                            "allyPicks",
                                                            "bannedChampionIds",
                                                            "myTeamBans",
                                                            "theirTeamBans",
                                                            "unavailableChampionIds",
                                                            "pickableChampionIds"};

std::vector<EnemyPick> picks_of(const std::vector<PickRecord>& records) {
  std::vector<EnemyPick> out;
  for (const auto& r : records) out.push_back({r.cell_id, r.champion_id, r.assigned_position});
  return out;
}

// Takes the record by value so that its strings and id lists can be moved out; the picks are
// rebuilt because PickRecord and EnemyPick are separate types. A member left out here would keep
// the snapshot's default instead of the value read.
ChampSelectSnapshot snapshot_of(SnapshotRecord r) {
  ChampSelectSnapshot s;
  s.phase = std::move(r.phase);
  s.queue_id = r.queue_id;
  s.game_mode = std::move(r.game_mode);
  s.local_cell_id = r.local_cell_id;
  s.champion_id = r.champion_id;
  s.champion_pick_intent = r.champion_pick_intent;
  s.can_hover_champion = r.can_hover_champion;
  s.pick_locked_in = r.pick_locked_in;
  s.assigned_position = std::move(r.assigned_position);
  s.spell1_id = r.spell1_id;
  s.spell2_id = r.spell2_id;
  s.enemy_picks = picks_of(r.enemy_picks);
  s.ally_picks = picks_of(r.ally_picks);
  s.banned_champion_ids = std::move(r.banned_champion_ids);
  s.my_team_bans = std::move(r.my_team_bans);
  s.their_team_bans = std::move(r.their_team_bans);
  s.unavailable_champion_ids = std::move(r.unavailable_champion_ids);
  s.pickable_champion_ids = std::move(r.pickable_champion_ids);
  return s;
}

// Looks for the first neighbouring pair that does not rise: 3, 5, 5 stops at 5 >= 5 and gives
// false. An empty list or a single id has no pair and passes.
bool ascending_unique(const std::vector<std::int32_t>& ids) {
  return std::adjacent_find(ids.begin(), ids.end(),
                            [](std::int32_t a, std::int32_t b) { return a >= b; }) == ids.end();
}

bool above_zero(const std::vector<std::int32_t>& ids) {
  return std::all_of(ids.begin(), ids.end(), [](std::int32_t id) { return id > 0; });
}

// std::includes walks the two lists side by side and needs both sorted, so their order has to be
// checked first. An empty part is within whole, even an empty one.
bool within(const std::vector<std::int32_t>& part, const std::vector<std::int32_t>& whole) {
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

bool contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::binary_search(ids.begin(), ids.end(), id);
}

void check_picks(const std::vector<EnemyPick>& picks, std::string_view list) {
  const auto name = [&] { return list; };
  check(
      std::all_of(picks.begin(), picks.end(), [](const EnemyPick& p) { return p.champion_id > 0; }),
      "every pick shows a champion", name);
  // The comparison is strict, so two picks of the same cell still count as ordered: cells 5, 5, 7
  // pass and 5, 7, 6 do not.
  check(
      std::is_sorted(picks.begin(), picks.end(),
                     [](const EnemyPick& a, const EnemyPick& b) { return a.cell_id < b.cell_id; }),
      "picks are ordered by cell", name);
}

}  // namespace

void check_snapshot(const ChampSelectSnapshot& s) {
  const struct {
    const std::vector<std::int32_t>* ids;
    std::string_view name;
  } lists[] = {{&s.banned_champion_ids, "bannedChampionIds"},
               {&s.my_team_bans, "myTeamBans"},
               {&s.their_team_bans, "theirTeamBans"},
               {&s.unavailable_champion_ids, "unavailableChampionIds"}};
  for (const auto& list : lists) {
    check(ascending_unique(*list.ids), "id lists are ascending without repeats",
          [&] { return list.name; });
    check(above_zero(*list.ids), "id lists hold ids above zero", [&] { return list.name; });
  }
  // Relies on the loop above having shown these lists to be sorted. A team without bans passes,
  // but a team ban of 12 against all bans {3, 40} aborts.
  check(within(s.my_team_bans, s.banned_champion_ids) &&
            within(s.their_team_bans, s.banned_champion_ids),
        "each team's bans are among all bans");
  check(within(s.banned_champion_ids, s.unavailable_champion_ids),
        "every banned champion is unavailable");
  check_picks(s.enemy_picks, "enemyPicks");
  check_picks(s.ally_picks, "allyPicks");
  // An unset list skips these checks; a set but empty one does not, so a champion id above zero
  // then fails. The order is checked first because contains is a binary search.
  if (s.pickable_champion_ids) {
    const auto& ids = *s.pickable_champion_ids;
    check(ascending_unique(ids) && above_zero(ids),
          "pickable ids are ascending without repeats and above zero");
    // Zero or less passes as no champion. With pickable ids {1, 22}, champion 22 passes and 30
    // aborts.
    check(s.champion_id <= 0 || contains(ids, s.champion_id),
          "the local player's champion stays pickable");
    check(s.champion_pick_intent <= 0 || contains(ids, s.champion_pick_intent),
          "the local player's pick intent stays pickable");
  }
  check(!(s.can_hover_champion && s.pick_locked_in), "never hovering and locked in at once");
}

void check_snapshot_json(const bj::value& json, const ChampSelectSnapshot& snapshot) {
  const auto* object = json.if_object();
  // The null test comes first, so size is read only from an object, and the abort keeps a null
  // pointer from the loop below. The equal size also keeps i below eighteen where it indexes
  // snapshot_keys.
  check(object != nullptr && object->size() == snapshot_keys.size(),
        "the snapshot is one object of eighteen keys", [&] { return bj::serialize(json); });
  std::size_t i = 0;
  for (const auto& member : *object) {
    check(member.key() == snapshot_keys[i], "the snapshot's keys stand in their order", [&] {
      return std::string(member.key()) + " in place of " + std::string(snapshot_keys[i]);
    });
    ++i;
  }
  const std::string text = bj::serialize(json);
  auto read = json::parse<SnapshotRecord>(text);
  // Has to pass before *read is used: a failed read holds an error and no record.
  check(read.has_value(), "the snapshot's values have their types",
        [&] { return text + ": " + read.error(); });
  check(snapshot_of(std::move(*read)) == snapshot, "the snapshot's JSON reads back as it",
        [&] { return text; });
  // By now the key loop has found both names and the strict read has taken both values as lists,
  // which at and get_array rely on.
  for (const auto* picks :
       {&object->at("enemyPicks").get_array(), &object->at("allyPicks").get_array()}) {
    for (const auto& pick : *picks) {
      const auto& o = pick.get_object();
      // The size test comes first, so the three indexed members exist. The key loop above looked
      // only at the outer object.
      check(o.size() == 3 && o.begin()[0].key() == "cellId" && o.begin()[1].key() == "championId" &&
                o.begin()[2].key() == "assignedPosition",
            "a pick's keys stand in their order", [&] { return bj::serialize(pick); });
    }
  }
}

void Publication::publish(const ChampSelectSnapshot& previous, const ChampSelectSnapshot& current) {
  // previous comes from the caller and need not equal what state_ holds, so the stored snapshot is
  // copied here to show later that an unchanged publish left it alone.
  const ChampSelectSnapshot stored_before = state_.get();
  std::size_t calls = 0;
  const champ_select::EmitEvent emit = [&](std::string name, bj::value payload) {
    ++calls;
    // emit_if_changed swallows exceptions from this callback, so a check that threw would go
    // unnoticed; these abort instead.
    check(name == champ_select::update_event, "the event is champ-select:update",
          [&] { return name; });
    check(payload == champ_select::to_json(current), "the event carries the current snapshot");
    // get locks the state's mutex, which is not recursive, so this also needs emit_if_changed to
    // have released that lock before it emits.
    check(state_.get() == current, "the snapshot is stored before it is emitted");
    check_snapshot_json(payload, current);
  };
  champ_select::emit_if_changed(emit, &state_, previous, current);
  emitted_ += calls;
  if (previous == current) {
    check(calls == 0, "an unchanged snapshot is not emitted");
    check(state_.get() == stored_before, "an unchanged snapshot is not stored");
  } else {
    check(calls == 1, "a changed snapshot is emitted once");
    check(state_.get() == current, "a changed snapshot is stored");
  }
}

}  // namespace pravik::fuzz
