#include "commands/champ_select/documents.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <string>

#include "json/strict.hpp"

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

std::optional<std::int64_t> as_integer(const bj::value& v) {
  auto r = json::read<std::int64_t>(v);
  if (!r) return std::nullopt;
  return *r;
}

// A member with an integer "cellId" equal to `cell` after narrowing.
bool has_cell(const bj::array* team, std::int32_t cell) {
  if (team == nullptr) return false;
  return std::any_of(team->begin(), team->end(),
                     [&](const bj::value& m) { return int32_member(m, "cellId") == cell; });
}

std::optional<EnemyPick> pick_of(const bj::value& m) {
  if (!m.is_object()) return std::nullopt;
  const auto champion = int32_member(m, "championId");
  const auto cell = int32_member(m, "cellId");
  if (!champion || *champion <= 0 || !cell) return std::nullopt;  // a negative cell is kept
  return EnemyPick{*cell, *champion, text_member(m, "assignedPosition").value_or("")};
}

// Picks of the members in array order, then stably by cell; `skip_cell` leaves one cell out.
std::vector<EnemyPick> picks_of(const bj::array& team, std::optional<std::int32_t> skip_cell) {
  std::vector<EnemyPick> out;
  for (const auto& m : team) {
    auto pick = pick_of(m);
    if (pick && pick->cell_id != skip_cell) out.push_back(std::move(*pick));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const EnemyPick& a, const EnemyPick& b) { return a.cell_id < b.cell_id; });
  return out;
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
  const bj::value* v = member(doc, key);
  if (v == nullptr) return std::nullopt;
  auto r = json::read<std::string>(*v);
  if (!r) return std::nullopt;
  return std::move(*r);
}

bool true_member(const bj::value& doc, std::string_view key) {
  return bool_member(doc, key) == true;
}

std::optional<bool> bool_member(const bj::value& doc, std::string_view key) {
  const bj::value* v = member(doc, key);
  if (v == nullptr) return std::nullopt;
  auto r = json::read<bool>(*v);
  if (!r) return std::nullopt;
  return *r;
}

std::optional<std::vector<std::int32_t>> champion_ids(const bj::value& value) {
  const auto* a = value.if_array();
  if (a == nullptr) return std::nullopt;
  std::vector<std::int32_t> out;
  for (const auto& v : *a) {
    const auto id = as_integer(v);
    if (id && *id >= 1 && *id <= 2147483647) out.push_back(static_cast<std::int32_t>(*id));
  }
  sort_unique(out);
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
    if (integer_member(action, "actorCellId") != *cell ||
        text_member(action, "type") != std::optional<std::string>("pick") || !id || *id < 0 ||
        !completed) {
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
  if (const bj::value* declared = member(session, "bans")) {
    if (const bj::value* own = member(*declared, "myTeamBans")) {
      bans.own = champion_ids(*own).value_or(std::vector<std::int32_t>{});
    }
    if (const bj::value* other = member(*declared, "theirTeamBans")) {
      bans.other = champion_ids(*other).value_or(std::vector<std::int32_t>{});
    }
  }
  const bj::array* my_team = array_member(session, "myTeam");
  const bj::array* their_team = array_member(session, "theirTeam");
  for_each_action(session, [&](const bj::value& action) {
    const auto champion = int32_member(action, "championId");
    if (text_member(action, "type") != std::optional<std::string>("ban") ||
        !true_member(action, "completed") || !champion || *champion <= 0) {
      return true;
    }
    bans.all.push_back(*champion);
    if (const auto ally = bool_member(action, "isAllyAction")) {
      (*ally ? bans.own : bans.other).push_back(*champion);
    } else if (const auto actor = int32_member(action, "actorCellId")) {
      if (has_cell(my_team, *actor)) {
        bans.own.push_back(*champion);
      } else if (has_cell(their_team, *actor)) {
        bans.other.push_back(*champion);
      }
    }
    return true;
  });
  bans.all.insert(bans.all.end(), bans.own.begin(), bans.own.end());
  bans.all.insert(bans.all.end(), bans.other.begin(), bans.other.end());
  sort_unique(bans.own);
  sort_unique(bans.other);
  sort_unique(bans.all);
  return bans;
}

std::vector<std::int32_t> unavailable_with_bans(const bj::value& session, std::int32_t local_cell,
                                                const std::vector<std::int32_t>& bans) {
  std::vector<std::int32_t> out;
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
  return out;
}

void apply_session_value(const bj::value& session, ChampSelectSnapshot& s) {
  if (const bj::array* their_team = array_member(session, "theirTeam")) {
    s.enemy_picks = picks_of(*their_team, std::nullopt);
  }
  const std::int32_t local_cell =
      int32_member(session, "localPlayerCellId").value_or(s.local_cell_id);
  const bj::array* my_team = array_member(session, "myTeam");
  if (my_team != nullptr) s.ally_picks = picks_of(*my_team, local_cell);

  auto bans = draft_bans(session);
  s.unavailable_champion_ids = unavailable_with_bans(session, local_cell, bans.all);
  s.my_team_bans = std::move(bans.own);
  s.their_team_bans = std::move(bans.other);
  s.banned_champion_ids = std::move(bans.all);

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
    if (auto v = text_member(*own, "assignedPosition")) s.assigned_position = std::move(*v);
  }
  s.retain_local_availability();
}

void apply_gameflow_value(const bj::value& gameflow, ChampSelectSnapshot& s) {
  const bj::value* game_data = member(gameflow, "gameData");
  const bj::value* queue = game_data == nullptr ? nullptr : member(*game_data, "queue");
  if (queue == nullptr) return;
  if (const auto id = int32_member(*queue, "id")) s.queue_id = *id;
  if (auto mode = text_member(*queue, "gameMode")) s.game_mode = std::move(*mode);
}

}  // namespace pravik::champ_select
