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
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(v.get_uint64());
  }
  return std::nullopt;
}

std::optional<std::string_view> text_view(const bj::value& doc, std::string_view key) {
  const bj::value* v = member(doc, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_string());
}

// A member with an integer "cellId" equal to `cell` after narrowing.
bool has_cell(const bj::array* team, std::int32_t cell) {
  if (team == nullptr) return false;
  return std::any_of(team->begin(), team->end(),
                     [&](const bj::value& m) { return int32_member(m, "cellId") == cell; });
}

// Picks of the members in array order, then stably by cell; `skip_cell` leaves one cell out.
// Written over `out`, whose entries and their texts are reused.
void fill_picks(const bj::array& team, std::optional<std::int32_t> skip_cell,
                std::vector<EnemyPick>& out) {
  std::size_t n = 0;
  for (const auto& m : team) {
    if (!m.is_object()) continue;
    const auto champion = int32_member(m, "championId");
    const auto cell = int32_member(m, "cellId");
    if (!champion || *champion <= 0 || !cell) continue;  // a negative cell is kept
    if (*cell == skip_cell) continue;
    if (n == out.size()) out.emplace_back();
    EnemyPick& pick = out[n++];
    pick.cell_id = *cell;
    pick.champion_id = *champion;
    pick.assigned_position.assign(text_view(m, "assignedPosition").value_or(""));
  }
  out.resize(n);
  // A team is a handful of members: an insertion sort, stable and without a buffer.
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j > 0 && out[j - 1].cell_id > out[j].cell_id; --j) {
      std::swap(out[j - 1], out[j]);
    }
  }
}

// Every action of every group that is an array, in order.
template <class F>
void for_each_action(const bj::value& session, F&& f) {
  const bj::array* groups = array_member(session, "actions");
  if (groups == nullptr) return;
  for (const auto& group : *groups) {
    const auto* actions = group.if_array();
    if (actions == nullptr) continue;
    for (const auto& action : *actions) {
      if (!f(action)) return;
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
    if (id && *id >= 1 && *id <= 2147483647) out.push_back(static_cast<std::int32_t>(*id));
  }
  sort_unique(out);
  return true;
}

// draft_bans() written over the three lists.
void fill_draft_bans(const bj::value& session, std::vector<std::int32_t>& own,
                     std::vector<std::int32_t>& other, std::vector<std::int32_t>& all) {
  own.clear();
  other.clear();
  all.clear();
  if (const bj::value* declared = member(session, "bans")) {
    if (const bj::value* v = member(*declared, "myTeamBans"); v && !fill_champion_ids(*v, own)) {
      own.clear();
    }
    if (const bj::value* v = member(*declared, "theirTeamBans");
        v && !fill_champion_ids(*v, other)) {
      other.clear();
    }
  }
  const bj::array* my_team = array_member(session, "myTeam");
  const bj::array* their_team = array_member(session, "theirTeam");
  for_each_action(session, [&](const bj::value& action) {
    const auto champion = int32_member(action, "championId");
    if (text_view(action, "type") != "ban" || !true_member(action, "completed") || !champion ||
        *champion <= 0) {
      return true;
    }
    all.push_back(*champion);
    if (const auto ally = bool_member(action, "isAllyAction")) {
      (*ally ? own : other).push_back(*champion);
    } else if (const auto actor = int32_member(action, "actorCellId")) {
      if (has_cell(my_team, *actor)) {
        own.push_back(*champion);
      } else if (has_cell(their_team, *actor)) {
        other.push_back(*champion);
      }
    }
    return true;
  });
  all.insert(all.end(), own.begin(), own.end());
  all.insert(all.end(), other.begin(), other.end());
  sort_unique(own);
  sort_unique(other);
  sort_unique(all);
}

// unavailable_with_bans() written over `out`, which must not be `bans`.
void fill_unavailable(const bj::value& session, std::int32_t local_cell,
                      const std::vector<std::int32_t>& bans, std::vector<std::int32_t>& out) {
  out.clear();
  if (!true_member(session, "allowDuplicatePicks")) {
    if (const bj::array* my_team = array_member(session, "myTeam")) {
      for (const auto& m : *my_team) {
        if (int32_member(m, "cellId") == local_cell) continue;
        if (const auto champion = int32_member(m, "championId")) out.push_back(*champion);
      }
    }
    if (const bj::array* their_team = array_member(session, "theirTeam")) {
      for (const auto& m : *their_team) {
        if (const auto champion = int32_member(m, "championId")) out.push_back(*champion);
      }
    }
  }
  out.insert(out.end(), bans.begin(), bans.end());
  std::erase_if(out, [](std::int32_t id) { return id <= 0; });
  sort_unique(out);
}

}  // namespace

std::int32_t low_32_bits(std::int64_t value) {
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

std::optional<std::vector<std::int32_t>> champion_ids(const bj::value& value) {
  std::vector<std::int32_t> out;
  if (!fill_champion_ids(value, out)) return std::nullopt;
  return out;
}

std::optional<LocalPick> local_pick(const bj::value& session) {
  if (true_member(session, "isSpectating")) return std::nullopt;
  const auto cell = integer_member(session, "localPlayerCellId");
  if (!cell || *cell < 0) return std::nullopt;
  // Here cells are compared as 64-bit values, unlike everywhere else.
  const bj::array* my_team = array_member(session, "myTeam");
  if (my_team == nullptr || std::none_of(my_team->begin(), my_team->end(), [&](const bj::value& m) {
        return integer_member(m, "cellId") == *cell;
      })) {
    return std::nullopt;
  }
  if (array_member(session, "actions") == nullptr) return std::nullopt;

  std::optional<LocalPick> open;
  std::optional<LocalPick> done;
  for_each_action(session, [&](const bj::value& action) {
    const auto id = integer_member(action, "id");
    const auto completed = bool_member(action, "completed");
    if (integer_member(action, "actorCellId") != *cell || text_view(action, "type") != "pick" ||
        !id || *id < 0 || !completed) {
      return true;
    }
    if (*completed) {
      done = LocalPick{*id, true};
      return false;
    }
    if (!open || true_member(action, "isInProgress")) open = LocalPick{*id, false};
    return true;
  });
  return done ? done : open;
}

DraftBans draft_bans(const bj::value& session) {
  DraftBans bans;
  fill_draft_bans(session, bans.own, bans.other, bans.all);
  return bans;
}

std::vector<std::int32_t> unavailable_with_bans(const bj::value& session, std::int32_t local_cell,
                                                const std::vector<std::int32_t>& bans) {
  std::vector<std::int32_t> out;
  fill_unavailable(session, local_cell, bans, out);
  return out;
}

// Every list is written over the snapshot's own, so that an event reuses their storage.
void apply_session_value(const bj::value& session, ChampSelectSnapshot& s) {
  if (const bj::array* their_team = array_member(session, "theirTeam")) {
    fill_picks(*their_team, std::nullopt, s.enemy_picks);
  }
  const std::int32_t local_cell =
      int32_member(session, "localPlayerCellId").value_or(s.local_cell_id);
  const bj::array* my_team = array_member(session, "myTeam");
  if (my_team != nullptr) fill_picks(*my_team, local_cell, s.ally_picks);

  fill_draft_bans(session, s.my_team_bans, s.their_team_bans, s.banned_champion_ids);
  fill_unavailable(session, local_cell, s.banned_champion_ids, s.unavailable_champion_ids);

  const auto pick = local_pick(session);
  s.can_hover_champion = pick && !pick->completed;
  s.pick_locked_in = pick && pick->completed;

  if (const auto cell = int32_member(session, "localPlayerCellId")) s.local_cell_id = *cell;
  if (my_team == nullptr) return;

  const auto own = std::find_if(my_team->begin(), my_team->end(), [&](const bj::value& m) {
    return int32_member(m, "cellId") == s.local_cell_id;
  });
  if (own != my_team->end()) {
    if (const auto v = int32_member(*own, "championId")) s.champion_id = *v;
    if (const auto v = int32_member(*own, "championPickIntent")) s.champion_pick_intent = *v;
    if (const auto v = int32_member(*own, "spell1Id")) s.spell1_id = *v;
    if (const auto v = int32_member(*own, "spell2Id")) s.spell2_id = *v;
    if (const auto v = text_view(*own, "assignedPosition")) s.assigned_position.assign(*v);
  }
  s.retain_local_availability();
}

void apply_gameflow_value(const bj::value& gameflow, ChampSelectSnapshot& s) {
  const bj::value* game_data = member(gameflow, "gameData");
  const bj::value* queue = game_data == nullptr ? nullptr : member(*game_data, "queue");
  if (queue == nullptr) return;
  if (const auto id = int32_member(*queue, "id")) s.queue_id = *id;
  if (const auto mode = text_view(*queue, "gameMode")) s.game_mode.assign(*mode);
}

}  // namespace pravik::champ_select
