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

// The champion-select session document ("/lol-champ-select/v1/session" and its event).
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
std::optional<LocalPick> local_pick(const bj::value& session);

struct DraftBans {
  std::vector<std::int32_t> own;
  std::vector<std::int32_t> other;
  std::vector<std::int32_t> all;

  bool operator==(const DraftBans&) const = default;
};
DraftBans draft_bans(const bj::value& session);

// Champions the local player in `local_cell` can no longer pick: the other players' picks
// (unless duplicate picks are allowed) and the bans; ascending, without repeats.
std::vector<std::int32_t> unavailable_with_bans(const bj::value& session, std::int32_t local_cell,
                                                const std::vector<std::int32_t>& bans);

// None when the value is not an array; else its integers from 1 to 2147483647, ascending,
// without repeats.
std::optional<std::vector<std::int32_t>> champion_ids(const bj::value& value);

}  // namespace pravik::champ_select
