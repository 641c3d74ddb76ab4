/*
 * Turns champion-select and gameflow JSON into plain structs and folds them into a running
 * snapshot. read_session copies the members the rules need into a SessionDocument; local_pick,
 * draft_bans, unavailable_with_bans and apply_session then work on that struct, and their JSON
 * variants read one first. Missing or ill-typed input travels as a null pointer or an empty
 * optional instead of an error. The fill_ functions write over vectors owned by the caller, and
 * the functions that return fresh lists wrap them. apply_session depends on its order: bans come
 * before the unavailable list, and the local cell is stored before the local member is looked up.
 */
#include "commands/champ_select/documents.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace pravik::champ_select {

namespace {

// Null covers both a document that is not an object and a key that is missing, so lookups can be
// chained without testing the shape first. The pointer leads into `doc` and is good only while
// that document is unchanged.
const bj::value* member(const bj::value& doc, std::string_view key) {
  const auto* o = doc.if_object();
  return o == nullptr ? nullptr : o->if_contains(key);
}

const bj::array* array_member(const bj::value& doc, std::string_view key) {
  const bj::value* v = member(doc, key);
  return v == nullptr ? nullptr : v->if_array();
}

// The rules of json::read<std::int64_t>, without the error text of a value that does not count:
// these readers run for every member of every event.
std::optional<std::int64_t> as_integer(const bj::value& v) {
  // Both integer kinds count by value: an unsigned 5 gives 5, while 9223372036854775808, one past
  // INT64_MAX, gives none. A double is none even when it holds a whole number such as 5.0.
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(v.get_uint64());
  }
  return std::nullopt;
}

// The view points into the string held by `doc`, so a caller that keeps the text must copy it. An
// empty string is still a value, distinct from none.
std::optional<std::string_view> text_view(const bj::value& doc, std::string_view key) {
  const bj::value* v = member(doc, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_string());
}

std::optional<std::int32_t> narrowed(const std::optional<std::int64_t>& v) {
  if (!v) return std::nullopt;
  return low_32_bits(*v);
}

// A member with an integer "cellId" equal to `cell` after narrowing.
bool has_cell(bool has_team, const std::vector<SessionMember>& team, std::int32_t cell) {
  return has_team && std::any_of(team.begin(), team.end(), [&](const SessionMember& m) {
           // An absent cell matches nothing, not even 0 or -1, because an empty optional never
           // equals a plain value.
           return narrowed(m.cell_id) == cell;
         });
}

// Picks of the members in array order, then stably by cell; `skip_cell` leaves one cell out.
// Written over `out`, whose entries and their texts are reused.
void fill_picks(const std::vector<SessionMember>& team, std::optional<std::int32_t> skip_cell,
                std::vector<EnemyPick>& out) {
  // `n` counts the entries written so far; those from `n` on are leftovers of the previous fill
  // until the resize below cuts them off.
  std::size_t n = 0;
  for (const auto& m : team) {
    const auto champion = narrowed(m.champion_id);
    const auto cell = narrowed(m.cell_id);
    // The champion is tested after narrowing, so 4294967296 becomes 0 and the member is dropped.
    if (!champion || *champion <= 0 || !cell) continue;  // a negative cell is kept
    // An empty `skip_cell` equals no cell, so then nobody is left out.
    if (*cell == skip_cell) continue;
    if (n == out.size()) out.emplace_back();
    EnemyPick& pick = out[n++];
    pick.cell_id = *cell;
    pick.champion_id = *champion;
    if (m.assigned_position) {
      pick.assigned_position.assign(*m.assigned_position);
    } else {
      // A reused entry still holds the text of an earlier pick, so a member without a position has
      // to clear it.
      pick.assigned_position.clear();
    }
  }
  out.resize(n);
  // A team is a handful of members: an insertion sort, stable and without a buffer.
  for (std::size_t i = 1; i < n; ++i) {
    // The strict comparison keeps equal cells in team order: cells 3, 1, 1 become 1, 3, 1 and then
    // 1, 1, 3, with the two 1s never swapped with each other.
    for (std::size_t j = i; j > 0 && out[j - 1].cell_id > out[j].cell_id; --j) {
      std::swap(out[j - 1], out[j]);
    }
  }
}

// champion_ids() written over `out`; false (and `out` left alone) when the value is no array.
bool fill_champion_ids(const bj::value& value, std::vector<std::int32_t>& out) {
  const auto* a = value.if_array();
  if (a == nullptr) return false;
  out.clear();
  for (const auto& v : *a) {
    const auto id = as_integer(v);
    // The range is tested before the cast, so an id above 2147483647 is dropped here, not wrapped
    // into another champion's id as narrowed() would do.
    if (id && is_champion_id(*id)) out.push_back(static_cast<std::int32_t>(*id));
  }
  sort_unique(out);
  return true;
}

// draft_bans() written over the three lists.
void fill_draft_bans(const SessionDocument& session, std::vector<std::int32_t>& own,
                     std::vector<std::int32_t>& other, std::vector<std::int32_t>& all) {
  own = session.my_team_bans;
  other = session.their_team_bans;
  all.clear();
  for (const auto& action : session.actions) {
    const auto champion = narrowed(action.champion_id);
    // An absent "completed" fails this test just as false does; only a ban known to be completed
    // counts.
    if (action.type != ActionType::ban || action.completed != true || !champion || *champion <= 0) {
      continue;
    }
    // Added even when neither side can be determined below, so `all` may hold bans that are in
    // neither `own` nor `other`.
    all.push_back(*champion);
    // A present flag decides the side alone. Only without it is the actor's cell looked up, own
    // team first, so a cell listed in both teams counts as own.
    if (action.is_ally_action) {
      (*action.is_ally_action ? own : other).push_back(*champion);
    } else if (const auto actor = narrowed(action.actor_cell_id)) {
      if (has_cell(session.has_my_team, session.my_team, *actor)) {
        own.push_back(*champion);
      } else if (has_cell(session.has_their_team, session.their_team, *actor)) {
        other.push_back(*champion);
      }
    }
  }
  // The declared bans reach `all` through the two side lists. Repeats are expected: if 55 is
  // declared for the own team and also a completed ally action, `all` holds it three times here
  // and once after sort_unique.
  all.insert(all.end(), own.begin(), own.end());
  all.insert(all.end(), other.begin(), other.end());
  sort_unique(own);
  sort_unique(other);
  sort_unique(all);
}

// unavailable_with_bans() written over `out`, which must not be `bans`.
void fill_unavailable(const SessionDocument& session, std::int32_t local_cell,
                      const std::vector<std::int32_t>& bans, std::vector<std::int32_t>& out) {
  // Clearing comes first, so passing the same vector as `bans` would lose the bans before they are
  // copied below.
  out.clear();
  if (!session.allow_duplicate_picks) {
    for (const auto& m : session.my_team) {
      // The local player's own champion must not block itself. A member without a cell cannot be
      // matched to the local one and so counts as another player.
      if (narrowed(m.cell_id) == local_cell) continue;
      if (const auto champion = narrowed(m.champion_id)) out.push_back(*champion);
    }
    for (const auto& m : session.their_team) {
      if (const auto champion = narrowed(m.champion_id)) out.push_back(*champion);
    }
  }
  out.insert(out.end(), bans.begin(), bans.end());
  // Ids of 0 or below name no champion. The filter runs last so that it covers the caller's bans
  // as well as the picks.
  std::erase_if(out, [](std::int32_t id) { return id <= 0; });
  sort_unique(out);
}

// Assigns every field, absent ones to none, so nothing that `out` held before survives.
void read_member(const bj::value& m, SessionMember& out) {
  out.cell_id = integer_member(m, "cellId");
  out.champion_id = integer_member(m, "championId");
  out.champion_pick_intent = integer_member(m, "championPickIntent");
  out.spell1_id = integer_member(m, "spell1Id");
  out.spell2_id = integer_member(m, "spell2Id");
  if (const auto v = text_view(m, "assignedPosition")) {
    out.assigned_position.emplace(*v);
  } else {
    out.assigned_position.reset();
  }
}

void read_team(const bj::value& session, std::string_view key, bool& has_team,
               std::vector<SessionMember>& team) {
  const bj::array* members = array_member(session, key);
  // An empty array still sets the flag. apply_session relies on the difference: an empty team
  // empties the snapshot's picks, a missing one leaves them as they were.
  has_team = members != nullptr;
  if (members == nullptr) return;
  for (const auto& m : *members) {
    // Members are appended, so the list has to be empty beforehand; read_session sees to that with
    // clear().
    if (m.is_object()) read_member(m, team.emplace_back());
  }
}

ActionType action_type(std::optional<std::string_view> type) {
  // An absent type equals neither text and ends up as `other`, like an unknown one.
  if (type == "pick") return ActionType::pick;
  if (type == "ban") return ActionType::ban;
  return ActionType::other;
}

void read_actions(const bj::value& session, std::vector<SessionAction>& out) {
  const bj::array* groups = array_member(session, "actions");
  if (groups == nullptr) return;
  // Groups are flattened in document order, and local_pick depends on that order when it chooses
  // between open actions.
  for (const auto& group : *groups) {
    const auto* actions = group.if_array();
    if (actions == nullptr) continue;
    for (const auto& action : *actions) {
      if (!action.is_object()) continue;
      // The reference holds only until the next emplace_back, which may move the whole list.
      SessionAction& a = out.emplace_back();
      a.id = integer_member(action, "id");
      a.actor_cell_id = integer_member(action, "actorCellId");
      a.champion_id = integer_member(action, "championId");
      a.type = action_type(text_view(action, "type"));
      a.completed = bool_member(action, "completed");
      a.is_ally_action = bool_member(action, "isAllyAction");
      a.is_in_progress = true_member(action, "isInProgress");
    }
  }
}

void read_bans(const bj::value& session, std::string_view key, std::vector<std::int32_t>& out) {
  const bj::value* declared = member(session, "bans");
  const bj::value* v = declared == nullptr ? nullptr : member(*declared, key);
  // fill_champion_ids leaves `out` untouched for a value that is no array, so the old list has to
  // be dropped here.
  if (v == nullptr || !fill_champion_ids(*v, out)) out.clear();
}

}  // namespace

std::int32_t low_32_bits(std::int64_t value) {
  // Going through the unsigned type keeps exactly the low bits: 4294967297 becomes 1 and
  // 4294967295 becomes -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int64_t> integer_member(const bj::value& doc, std::string_view key) {
  const bj::value* v = member(doc, key);
  return v == nullptr ? std::nullopt : as_integer(*v);
}

std::optional<std::int32_t> int32_member(const bj::value& doc, std::string_view key) {
  const auto v = integer_member(doc, key);
  if (!v) return std::nullopt;
  return low_32_bits(*v);
}

std::optional<std::string> text_member(const bj::value& doc, std::string_view key) {
  const auto v = text_view(doc, key);
  if (!v) return std::nullopt;
  return std::string(*v);
}

bool true_member(const bj::value& doc, std::string_view key) {
  return bool_member(doc, key) == true;
}

std::optional<bool> bool_member(const bj::value& doc, std::string_view key) {
  const bj::value* v = member(doc, key);
  if (v == nullptr || !v->is_bool()) return std::nullopt;
  return v->get_bool();
}

bool is_champion_id(std::int64_t value) {
  // The upper bound is the largest int32_t, so callers can cast an accepted id without loss.
  return value >= 1 && value <= 2147483647;
}

std::optional<std::vector<std::int32_t>> champion_ids(const bj::value& value) {
  std::vector<std::int32_t> out;
  if (!fill_champion_ids(value, out)) return std::nullopt;
  return out;
}

// A field added to the struct needs its line here too, since read_session counts on this to remove
// the previous document's values.
void SessionDocument::clear() {
  is_spectating = false;
  allow_duplicate_picks = false;
  local_player_cell_id.reset();
  has_my_team = false;
  my_team.clear();
  has_their_team = false;
  their_team.clear();
  actions.clear();
  my_team_bans.clear();
  their_team_bans.clear();
}

void read_session(const bj::value& session, SessionDocument& into) {
  into.clear();
  if (!session.is_object()) return;
  into.is_spectating = true_member(session, "isSpectating");
  into.allow_duplicate_picks = true_member(session, "allowDuplicatePicks");
  into.local_player_cell_id = integer_member(session, "localPlayerCellId");
  read_team(session, "myTeam", into.has_my_team, into.my_team);
  read_team(session, "theirTeam", into.has_their_team, into.their_team);
  read_actions(session, into.actions);
  read_bans(session, "myTeamBans", into.my_team_bans);
  read_bans(session, "theirTeamBans", into.their_team_bans);
}

std::optional<LocalPick> local_pick(const SessionDocument& session) {
  if (session.is_spectating) return std::nullopt;
  const auto cell = session.local_player_cell_id;
  if (!cell || *cell < 0) return std::nullopt;
  // Here cells are compared as 64-bit values, unlike everywhere else.
  if (!session.has_my_team ||
      std::none_of(session.my_team.begin(), session.my_team.end(),
                   [&](const SessionMember& m) { return m.cell_id == *cell; })) {
    return std::nullopt;
  }
  std::optional<LocalPick> open;
  for (const auto& action : session.actions) {
    const auto id = action.id;
    // An action without a "completed" value is neither open nor done, so it is passed over along
    // with those of other cells, other types or unusable ids.
    if (action.actor_cell_id != *cell || action.type != ActionType::pick || !id || *id < 0 ||
        !action.completed) {
      continue;
    }
    if (*action.completed) return LocalPick{*id, true};
    // The first open action is the fallback, and each later one in progress replaces it. With open
    // actions 4, 7 and 9, of which only 7 is in progress, the result is 7; a completed action
    // anywhere in the list would have returned above.
    if (!open || action.is_in_progress) open = LocalPick{*id, false};
  }
  return open;
}

std::optional<LocalPick> local_pick(const bj::value& session) {
  SessionDocument d;
  read_session(session, d);
  return local_pick(d);
}

DraftBans draft_bans(const SessionDocument& session) {
  DraftBans bans;
  fill_draft_bans(session, bans.own, bans.other, bans.all);
  return bans;
}

DraftBans draft_bans(const bj::value& session) {
  SessionDocument d;
  read_session(session, d);
  return draft_bans(d);
}

std::vector<std::int32_t> unavailable_with_bans(const SessionDocument& session,
                                                std::int32_t local_cell,
                                                const std::vector<std::int32_t>& bans) {
  std::vector<std::int32_t> out;
  fill_unavailable(session, local_cell, bans, out);
  return out;
}

std::vector<std::int32_t> unavailable_with_bans(const bj::value& session, std::int32_t local_cell,
                                                const std::vector<std::int32_t>& bans) {
  SessionDocument d;
  read_session(session, d);
  return unavailable_with_bans(d, local_cell, bans);
}

// Every list is written over the snapshot's own, so that an event reuses their storage.
void apply_session(const SessionDocument& session, ChampSelectSnapshot& s) {
  // Without the array the picks of the last event stay; an empty array clears them.
  if (session.has_their_team) fill_picks(session.their_team, std::nullopt, s.enemy_picks);
  // A session that names no local cell falls back on the one the snapshot already knows.
  const std::int32_t local_cell = narrowed(session.local_player_cell_id).value_or(s.local_cell_id);
  if (session.has_my_team) fill_picks(session.my_team, local_cell, s.ally_picks);

  // Must run before fill_unavailable, which reads the finished banned list from the snapshot.
  // Unlike the picks, the bans are rebuilt on every call, so a session without any empties them.
  fill_draft_bans(session, s.my_team_bans, s.their_team_bans, s.banned_champion_ids);
  fill_unavailable(session, local_cell, s.banned_champion_ids, s.unavailable_champion_ids);

  const auto pick = local_pick(session);
  // At most one of the two flags is set; with no local pick, as when spectating, both are false.
  s.can_hover_champion = pick && !pick->completed;
  s.pick_locked_in = pick && pick->completed;

  // Stored before the search below, which compares members with the snapshot's cell.
  if (const auto cell = narrowed(session.local_player_cell_id)) s.local_cell_id = *cell;
  if (!session.has_my_team) return;

  const auto own =
      std::find_if(session.my_team.begin(), session.my_team.end(),
                   [&](const SessionMember& m) { return narrowed(m.cell_id) == s.local_cell_id; });
  if (own != session.my_team.end()) {
    // Only present values overwrite, so an absent member keeps what an earlier event gave. A 0 is
    // present and does replace the old id.
    if (const auto v = narrowed(own->champion_id)) s.champion_id = *v;
    if (const auto v = narrowed(own->champion_pick_intent)) s.champion_pick_intent = *v;
    if (const auto v = narrowed(own->spell1_id)) s.spell1_id = *v;
    if (const auto v = narrowed(own->spell2_id)) s.spell2_id = *v;
    if (own->assigned_position) s.assigned_position.assign(*own->assigned_position);
  }
  // Runs after the two champion ids are updated, because it adds them to the pickable list; it
  // runs even when no member matched the local cell.
  s.retain_local_availability();
}

void apply_session_value(const bj::value& session, ChampSelectSnapshot& s) {
  SessionDocument d;
  read_session(session, d);
  apply_session(d, s);
}

void apply_gameflow_value(const bj::value& gameflow, ChampSelectSnapshot& s) {
  const bj::value* game_data = member(gameflow, "gameData");
  const bj::value* queue = game_data == nullptr ? nullptr : member(*game_data, "queue");
  if (queue == nullptr) return;
  // The id and the mode are taken independently: one being absent does not keep the other from
  // being stored.
  if (const auto id = int32_member(*queue, "id")) s.queue_id = *id;
  if (const auto mode = text_view(*queue, "gameMode")) s.game_mode.assign(*mode);
}

}  // namespace pravik::champ_select
