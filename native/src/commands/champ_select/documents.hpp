#pragma once
// Reading the League Client's champion-select documents into the snapshot. The documents are
// untyped and nothing in them is required: a missing or ill-typed member only means the step
// that needs it does nothing. None of these fails or touches anything but its arguments.
//
// An integer is a JSON number without fraction or exponent in the signed 64-bit range (so the
// 18446744073709552000 that clients send for a bot's spells is none); 32-bit fields keep its
// low 32 bits. Text is a JSON string; true is only the JSON value true.
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/champ_select/snapshot.hpp"

namespace pravik::champ_select {

namespace bj = boost::json;

// The member rules, for documents of any shape.
std::optional<std::int64_t> integer_member(const bj::value& doc, std::string_view key);
std::optional<std::int32_t> int32_member(const bj::value& doc, std::string_view key);
std::optional<std::string> text_member(const bj::value& doc, std::string_view key);
bool true_member(const bj::value& doc, std::string_view key);
std::optional<bool> bool_member(const bj::value& doc, std::string_view key);
std::int32_t low_32_bits(std::int64_t value);

// What the rules read of a champion-select session document ("/lol-champ-select/v1/session"
// and its event), each member as its reading rule found it; absent stands for missing or of
// another type. Team members and actions that are not objects, and action groups that are not
// arrays, are left out: no rule finds anything in them.
struct SessionMember {
  std::optional<std::int64_t> cell_id;
  std::optional<std::int64_t> champion_id;
  std::optional<std::int64_t> champion_pick_intent;
  std::optional<std::int64_t> spell1_id;
  std::optional<std::int64_t> spell2_id;
  std::optional<std::string> assigned_position;

  bool operator==(const SessionMember&) const = default;
};

enum class ActionType : std::uint8_t { other, pick, ban };

struct SessionAction {
  std::optional<std::int64_t> id;
  std::optional<std::int64_t> actor_cell_id;
  std::optional<std::int64_t> champion_id;
  ActionType type = ActionType::other;
  std::optional<bool> completed;
  std::optional<bool> is_ally_action;
  bool is_in_progress = false;

  bool operator==(const SessionAction&) const = default;
};

struct SessionDocument {
  bool is_spectating = false;
  bool allow_duplicate_picks = false;
  std::optional<std::int64_t> local_player_cell_id;
  bool has_my_team = false;  // "myTeam" is an array
  std::vector<SessionMember> my_team;
  bool has_their_team = false;
  std::vector<SessionMember> their_team;
  std::vector<SessionAction> actions;  // the groups' actions, one group after another
  // champion_ids of "bans"."myTeamBans" and "bans"."theirTeamBans"; empty when not arrays.
  std::vector<std::int32_t> my_team_bans;
  std::vector<std::int32_t> their_team_bans;

  bool operator==(const SessionDocument&) const = default;

  // Empty, as read from a document that is not an object; the lists keep their storage.
  void clear();
};

// Written over `into`, whose lists keep their storage.
void read_session(const bj::value& session, SessionDocument& into);

void apply_session(const SessionDocument& session, ChampSelectSnapshot& snapshot);
// The same for the document itself.
void apply_session_value(const bj::value& session, ChampSelectSnapshot& snapshot);
// The gameflow session document: queue id and game mode from "/gameData/queue".
void apply_gameflow_value(const bj::value& gameflow, ChampSelectSnapshot& snapshot);

struct LocalPick {
  std::int64_t action_id = 0;  // at least 0
  bool completed = false;

  bool operator==(const LocalPick&) const = default;
};
// The local player's pick action: a completed one wins; among open ones the last in progress
// after the first, else the first.
std::optional<LocalPick> local_pick(const SessionDocument& session);
std::optional<LocalPick> local_pick(const bj::value& session);

struct DraftBans {
  std::vector<std::int32_t> own;
  std::vector<std::int32_t> other;
  std::vector<std::int32_t> all;

  bool operator==(const DraftBans&) const = default;
};
DraftBans draft_bans(const SessionDocument& session);
DraftBans draft_bans(const bj::value& session);

// Champions the local player in `local_cell` can no longer pick: the other players' picks
// (unless duplicate picks are allowed) and the bans; ascending, without repeats.
std::vector<std::int32_t> unavailable_with_bans(const SessionDocument& session,
                                                std::int32_t local_cell,
                                                const std::vector<std::int32_t>& bans);
std::vector<std::int32_t> unavailable_with_bans(const bj::value& session, std::int32_t local_cell,
                                                const std::vector<std::int32_t>& bans);

// None when the value is not an array; else its integers from 1 to 2147483647, ascending,
// without repeats.
std::optional<std::vector<std::int32_t>> champion_ids(const bj::value& value);
// Whether one integer counts as a champion id in such a list.
bool is_champion_id(std::int64_t value);

}  // namespace pravik::champ_select
