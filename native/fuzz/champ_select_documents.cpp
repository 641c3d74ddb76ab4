// The League Client's champion-select documents through the snapshot model, then emit_if_changed,
// as the WebSocket task's initial state reads them.
//
// Input: a JSON text sequence (texts after 0x1E), applied in turn to one working snapshot. A text
// that starts with "g" is a gameflow session document, "p" a pickable champion id list, "s" or
// anything else a champion-select session document (the "s" is dropped).
//
// Properties: each document either changes the snapshot, which is then stored and emitted once
// in its JSON form of eighteen keys, or leaves it, and nothing is stored or emitted; a document
// changes only the fields it owns; applying it a second time changes nothing; the snapshot keeps
// its invariants (support/snapshot_checks.hpp).
#include <boost/json/value.hpp>

#include "commands/champ_select/documents.hpp"
#include "commands/champ_select/snapshot.hpp"
#include "json/strict.hpp"
#include "support/check.hpp"
#include "support/snapshot_checks.hpp"

namespace {

namespace bj = boost::json;
namespace cs = pravik::champ_select;
using pravik::fuzz::check;

enum class Kind { session, gameflow, pickable };

// The hydration step of a pickable list.
void apply_pickable(const bj::value& doc, cs::ChampSelectSnapshot& s) {
  s.pickable_champion_ids = cs::champion_ids(doc);
  s.retain_local_availability();
}

bool is_array_member(const bj::value& doc, std::string_view key) {
  const auto* o = doc.if_object();
  const auto* v = o == nullptr ? nullptr : o->if_contains(key);
  return v != nullptr && v->is_array();
}

void session(const bj::value& doc, cs::ChampSelectSnapshot& s) {
  const cs::ChampSelectSnapshot before = s;
  cs::apply_session_value(doc, s);
  check(s.phase == before.phase && s.queue_id == before.queue_id && s.game_mode == before.game_mode,
        "a session document leaves the phase, the queue and the game mode");
  if (!is_array_member(doc, "theirTeam")) {
    check(s.enemy_picks == before.enemy_picks, "without theirTeam the enemy picks stay");
  }
  if (is_array_member(doc, "myTeam")) {
    for (const auto& pick : s.ally_picks) {
      check(pick.cell_id != s.local_cell_id, "the local player is never among the ally picks");
    }
  } else {
    check(s.ally_picks == before.ally_picks && s.champion_id == before.champion_id &&
              s.champion_pick_intent == before.champion_pick_intent &&
              s.assigned_position == before.assigned_position && s.spell1_id == before.spell1_id &&
              s.spell2_id == before.spell2_id &&
              s.pickable_champion_ids == before.pickable_champion_ids,
          "without myTeam the local player's fields, the ally picks and the pickable list stay");
  }
  cs::ChampSelectSnapshot again = s;
  cs::apply_session_value(doc, again);
  check(again == s, "a session document applied twice changes nothing more");
}

void gameflow(const bj::value& doc, cs::ChampSelectSnapshot& s) {
  const cs::ChampSelectSnapshot before = s;
  cs::apply_gameflow_value(doc, s);
  cs::ChampSelectSnapshot rest = s;
  rest.queue_id = before.queue_id;
  rest.game_mode = before.game_mode;
  check(rest == before, "a gameflow document changes only the queue and the game mode");
  cs::ChampSelectSnapshot again = s;
  cs::apply_gameflow_value(doc, again);
  check(again == s, "a gameflow document applied twice changes nothing more");
}

void pickable(const bj::value& doc, cs::ChampSelectSnapshot& s) {
  const cs::ChampSelectSnapshot before = s;
  apply_pickable(doc, s);
  check(s.pickable_champion_ids.has_value() == doc.is_array(),
        "the pickable list is known exactly when the document is an array");
  cs::ChampSelectSnapshot rest = s;
  rest.pickable_champion_ids = before.pickable_champion_ids;
  check(rest == before, "a pickable list changes only the pickable ids");
  cs::ChampSelectSnapshot again = s;
  apply_pickable(doc, again);
  check(again == s, "a pickable list applied twice changes nothing more");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  pravik::fuzz::Publication publication;
  cs::ChampSelectSnapshot working;
  for (std::string_view text : pravik::fuzz::split_records(pravik::fuzz::as_text(data, size))) {
    Kind kind = Kind::session;
    if (text.starts_with('g')) kind = Kind::gameflow;
    if (text.starts_with('p')) kind = Kind::pickable;
    if (kind != Kind::session || text.starts_with('s')) text.remove_prefix(1);
    // The task reads documents strictly: one with a key given twice is skipped like malformed
    // JSON.
    auto doc = pravik::json::parse_strict(text);
    if (!doc) continue;
    const cs::ChampSelectSnapshot previous = working;
    switch (kind) {
      case Kind::session:
        session(*doc, working);
        break;
      case Kind::gameflow:
        gameflow(*doc, working);
        break;
      case Kind::pickable:
        pickable(*doc, working);
        break;
    }
    pravik::fuzz::check_snapshot(working);
    publication.publish(previous, working);
  }
  return 0;
}
