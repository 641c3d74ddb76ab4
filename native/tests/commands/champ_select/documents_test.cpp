// The readers of the League Client's champion-select documents: member rules, id lists, the local
// pick, bans and availability, and how a session document changes a snapshot.
#include "commands/champ_select/documents.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <optional>
#include <string>
#include <vector>

#include "json/strict.hpp"

namespace pravik::champ_select {
namespace {

using Ids = std::vector<std::int32_t>;

// Parses test input and reports bad text as a failure of the calling test. EXPECT does not stop
// the function, so the fallback to a null value keeps it from dereferencing an empty result.
bj::value doc(const std::string& text) {
  auto v = json::parse_strict(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : bj::value();
}

// The two readers differ in range handling: integer_member refuses what does not fit in 64 signed
// bits, while int32_member keeps the low 32 bits of what does fit. So 4294967297, which is 2^32 +
// 1, narrows to 1, and INT64_MAX, whose low 32 bits are all ones, narrows to -1. Fractions and
// exponents are refused even when the value is whole, as with 5.0.
TEST(MemberRules, IntegerCountsOnlyPlainNumbersInTheSigned64BitRange) {
  struct Case {
    const char* value;
    std::optional<std::int64_t> integer;
    std::optional<std::int32_t> narrowed;
  };
  const Case cases[] = {
      {"5", 5, 5},
      {"-7", -7, -7},
      {"0", 0, 0},
      {"5.0", std::nullopt, std::nullopt},
      {"5e0", std::nullopt, std::nullopt},
      {"\"5\"", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"[5]", std::nullopt, std::nullopt},
      {"9223372036854775807", INT64_MAX, -1},
      {"-9223372036854775808", INT64_MIN, 0},
      {"9223372036854775808", std::nullopt, std::nullopt},
      // What clients send for a bot's summoner spells.
      {"18446744073709552000", std::nullopt, std::nullopt},
      {"4294967297", 4294967297, 1},
      {"2147483648", 2147483648, INT32_MIN},
      {"-4294967295", -4294967295, 1},
  };
  for (const auto& c : cases) {
    const auto d = doc(std::string("{\"k\":") + c.value + "}");
    EXPECT_EQ(integer_member(d, "k"), c.integer) << c.value;
    EXPECT_EQ(int32_member(d, "k"), c.narrowed) << c.value;
  }
  // A missing member and a document that is no object both read as absent, so callers need not
  // check the shape first.
  EXPECT_EQ(integer_member(doc("{}"), "k"), std::nullopt);
  EXPECT_EQ(integer_member(doc("[1]"), "k"), std::nullopt);
}

TEST(MemberRules, TextAndBooleans) {
  struct Case {
    const char* value;
    std::optional<std::string> text;
    std::optional<bool> boolean;
    // What true_member gives. It has no absent state: a missing member, the text "true" and the
    // number 1 all count as false.
    bool is_true;
  };
  const Case cases[] = {
      {"\"top\"", "top", std::nullopt, false},     {"\"\"", "", std::nullopt, false},
      {"\"true\"", "true", std::nullopt, false},   {"true", std::nullopt, true, true},
      {"false", std::nullopt, false, false},       {"1", std::nullopt, std::nullopt, false},
      {"null", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto d = doc(std::string("{\"k\":") + c.value + "}");
    EXPECT_EQ(text_member(d, "k"), c.text) << c.value;
    EXPECT_EQ(bool_member(d, "k"), c.boolean) << c.value;
    EXPECT_EQ(true_member(d, "k"), c.is_true) << c.value;
  }
  EXPECT_FALSE(true_member(doc("{}"), "k"));
}

// Ids out of range are dropped here, not narrowed as int32_member would do: 4294967297 vanishes
// instead of turning into champion 1. A value that is no array gives no list at all, while an
// array without usable ids gives an empty list, and callers can tell the two apart.
TEST(ChampionIds, KeepsIdsFromOneTo2147483647SortedWithoutRepeats) {
  struct Case {
    const char* value;
    std::optional<Ids> ids;
  };
  const Case cases[] = {
      {"[3, 1, 3, 0, -5, 2.0, \"4\", 2147483648]", Ids{1, 3}},
      {"{}", std::nullopt},
      {"null", std::nullopt},
      {"\"1,2\"", std::nullopt},
      {"[]", Ids{}},
      {"[0, -1, null, true]", Ids{}},
      {"[2147483647, 1]", Ids{1, 2147483647}},
      {"[18446744073709552000, 7, 4294967297]", Ids{7}},
  };
  for (const auto& c : cases) EXPECT_EQ(champion_ids(doc(c.value)), c.ids) << c.value;
}

// The expected pairs are action id and completed flag. A completed pick of the local cell wins and
// ends the search; otherwise an open pick in progress is preferred to one that is merely open.
// With 4 open and 6 open in progress the answer is 6; with 5 completed before 6 in progress it is
// 5.
TEST(LocalPick, ChoosesTheLocalPlayersPickAction) {
  // The local player sits in cell 1.
  const std::string team = R"("localPlayerCellId":1,"myTeam":[{"cellId":0},{"cellId":1}])";
  // Builds one action object. The completed argument is pasted in as raw JSON, so "1" yields a
  // number instead of a boolean, and a null pointer leaves the member out.
  const auto pick = [](int id, const char* completed, bool progress = false, int cell = 1,
                       const char* type = "pick") {
    std::string a = "{\"id\":" + std::to_string(id) + ",\"actorCellId\":" + std::to_string(cell) +
                    ",\"type\":\"" + type + "\"";
    if (completed != nullptr) a += std::string(",\"completed\":") + completed;
    return a + ",\"isInProgress\":" + (progress ? "true" : "false") + "}";
  };
  struct Case {
    const char* name;
    std::string session;
    std::optional<LocalPick> expected;
  };
  const Case cases[] = {
      {"open then completed",
       "{" + team + ",\"actions\":[[" + pick(4, "false") + "],[" + pick(5, "true") + "]]}",
       LocalPick{5, true}},
      {"completed stops the walk",
       "{" + team + ",\"actions\":[[" + pick(5, "true") + "," + pick(6, "false", true) + "]]}",
       LocalPick{5, true}},
      {"second open in progress",
       "{" + team + ",\"actions\":[[" + pick(4, "false") + "," + pick(6, "false", true) + "]]}",
       LocalPick{6, false}},
      {"first open in progress",
       "{" + team + ",\"actions\":[[" + pick(4, "false", true) + "," + pick(6, "false") + "]]}",
       LocalPick{4, false}},
      {"spectating",
       R"({"isSpectating":true,)" + team + ",\"actions\":[[" + pick(4, "true") + "]]}",
       std::nullopt},
      {"spectating not a boolean",
       R"({"isSpectating":"yes",)" + team + ",\"actions\":[[" + pick(4, "true") + "]]}",
       LocalPick{4, true}},
      {"cell -1",
       R"({"localPlayerCellId":-1,"myTeam":[{"cellId":-1}],"actions":[[)" +
           pick(4, "false", false, -1) + "]]}",
       std::nullopt},
      {"cell held by nobody",
       R"({"localPlayerCellId":3,"myTeam":[{"cellId":0}],"actions":[[)" +
           pick(4, "false", false, 3) + "]]}",
       std::nullopt},
      {"empty team",
       R"({"localPlayerCellId":1,"myTeam":[],"actions":[[)" + pick(4, "false") + "]]}",
       std::nullopt},
      {"no completed member", "{" + team + ",\"actions\":[[" + pick(4, nullptr) + "]]}",
       std::nullopt},
      {"completed not a boolean", "{" + team + ",\"actions\":[[" + pick(4, "1") + "]]}",
       std::nullopt},
      {"other cell and bans passed over",
       "{" + team + ",\"actions\":[[" + pick(3, "false", true, 0) + "," +
           pick(4, "true", false, 1, "ban") + "," + pick(7, "false") + "]]}",
       LocalPick{7, false}},
      {"groups that are not arrays skipped",
       "{" + team + ",\"actions\":[" + pick(2, "true") + ",null,[" + pick(8, "false") + "]]}",
       LocalPick{8, false}},
      {"negative id passed over", "{" + team + ",\"actions\":[[" + pick(-1, "true") + "]]}",
       std::nullopt},
      {"no actions", "{" + team + "}", std::nullopt},
      // Cells are compared as 64-bit values here: 4294967297 is not cell 1.
      {"64-bit cell",
       R"({"localPlayerCellId":4294967297,"myTeam":[{"cellId":1}],"actions":[[)" +
           pick(4, "false") + "]]}",
       std::nullopt},
  };
  // The case name is the failure message, because the session texts are long and much alike.
  for (const auto& c : cases) EXPECT_EQ(local_pick(doc(c.session)), c.expected) << c.name;
}

TEST(DraftBans, SplitsCompletedBansByTeam) {
  struct Case {
    const char* name;
    const char* session;
    // Three lists in order: the own team's bans, the other team's, and both together. A ban that
    // cannot be assigned to a team, such as one by cell 9 or without an actor, appears in the
    // third list alone.
    DraftBans expected;
  };
  // The ally flag assigns a ban when present, and the actor's cell does so otherwise. In the last
  // case ids and cells are narrowed to 32 bits: 4294967296 becomes cell 0 and so matches the
  // actor, and 4294967306 becomes champion 10. This differs from local_pick, which compares cells
  // unnarrowed.
  const Case cases[] = {
      {"by ally flag",
       R"({"actions":[[{"type":"ban","completed":true,"championId":10,"isAllyAction":true},
                       {"type":"ban","completed":true,"championId":20,"isAllyAction":false}]]})",
       {{10}, {20}, {10, 20}}},
      {"by actor cell when no flag",
       R"({"myTeam":[{"cellId":0}],"theirTeam":[{"cellId":5}],
           "actions":[[{"type":"ban","completed":true,"championId":10,"actorCellId":0},
                       {"type":"ban","completed":true,"championId":20,"actorCellId":5},
                       {"type":"ban","completed":true,"championId":30,"actorCellId":9},
                       {"type":"ban","completed":true,"championId":40}]]})",
       {{10}, {20}, {10, 20, 30, 40}}},
      {"declared and acted once each",
       R"({"bans":{"myTeamBans":[10,10],"theirTeamBans":[30]},
           "actions":[[{"type":"ban","completed":true,"championId":10,"isAllyAction":true}]]})",
       {{10}, {30}, {10, 30}}},
      {"open, empty and pick actions ignored",
       R"({"actions":[[{"type":"ban","completed":false,"championId":10,"isAllyAction":true},
                       {"type":"ban","completed":true,"championId":0,"isAllyAction":true},
                       {"type":"pick","completed":true,"championId":30,"isAllyAction":true},
                       {"type":"ban","completed":"true","championId":40,"isAllyAction":true}]]})",
       {{}, {}, {}}},
      {"declared lists not arrays",
       R"({"bans":{"myTeamBans":{},"theirTeamBans":null}})",
       {{}, {}, {}}},
      {"narrowed ids and cells",
       R"({"myTeam":[{"cellId":4294967296}],
           "actions":[[{"type":"ban","completed":true,"championId":4294967306,"actorCellId":0}]]})",
       {{10}, {}, {10}}},
  };
  for (const auto& c : cases) EXPECT_EQ(draft_bans(doc(c.session)), c.expected) << c.name;
}

TEST(UnavailableWithBans, OtherPlayersPicksAndBans) {
  const char* session = R"({"myTeam":[{"cellId":0,"championId":5},{"cellId":1,"championId":7},
                                      {"championId":9},{"cellId":2,"championId":0}],
                            "theirTeam":[{"cellId":5,"championId":3},{"cellId":6,"championId":-2},
                                         {"cellId":7,"championId":5}]})";
  // The local cell is 1, so its champion 7 is left out. The team gives 5 and 9, the latter from a
  // member without a cell; the opponents give 3 and 5; the bans add 40 and 3. Champions 0 and -2
  // are dropped, and the rest is sorted without repeats.
  EXPECT_EQ(unavailable_with_bans(doc(session), 1, {40, 3}), (Ids{3, 5, 9, 40}));
  // The own champion never blocks itself through its own cell.
  EXPECT_EQ(unavailable_with_bans(doc(session), 0, {}), (Ids{3, 5, 7, 9}));

  const char* duplicates = R"({"allowDuplicatePicks":true,"myTeam":[{"cellId":0,"championId":5}],
                               "theirTeam":[{"cellId":5,"championId":3}]})";
  // When duplicate picks are allowed, other players' picks block nothing and only the bans count.
  // The ban list is still cleaned: 0 is dropped and the repeated 8 appears once.
  EXPECT_EQ(unavailable_with_bans(doc(duplicates), 1, {8, 0, 8}), (Ids{8}));
}

TEST(ApplySession, PicksAreSortedByCellAndKeepOnlyValidMembers) {
  ChampSelectSnapshot s;
  apply_session_value(doc(R"({"localPlayerCellId":1,
      "theirTeam":[{"cellId":7,"championId":70,"assignedPosition":"top"},
                   {"cellId":5,"championId":50,"assignedPosition":7},
                   {"cellId":6,"championId":60},
                   {"cellId":6,"championId":61},
                   {"cellId":8,"championId":0},
                   {"cellId":3.0,"championId":30},
                   {"cellId":-1,"championId":11},
                   "not a member"],
      "myTeam":[{"cellId":1,"championId":10,"assignedPosition":"middle"},
                {"cellId":0,"championId":20,"assignedPosition":"top"}]})"),
                      s);
  // The two members of cell 6 stay in document order, so equal cells are not reordered. Cell 3.0
  // is no integer and champion 0 is no pick, so those members are gone, while cell -1 is kept and
  // sorts first. The position 7 is no text and reads as empty.
  const std::vector<EnemyPick> enemies = {
      {-1, 11, ""}, {5, 50, ""}, {6, 60, ""}, {6, 61, ""}, {7, 70, "top"}};
  EXPECT_EQ(s.enemy_picks, enemies);
  // The own member is never an ally pick, whatever it shows.
  EXPECT_EQ(s.ally_picks, (std::vector<EnemyPick>{{0, 20, "top"}}));
  EXPECT_EQ(s.local_cell_id, 1);
  EXPECT_EQ(s.champion_id, 10);
  EXPECT_EQ(s.assigned_position, "middle");
}

// The fields are seeded with values that the document does not contain, so a field that was
// overwritten or cleared shows up against the copy taken before the call.
TEST(ApplySession, DocumentWithoutMyTeamKeepsTheOwnFields) {
  ChampSelectSnapshot s;
  s.local_cell_id = 2;
  s.champion_id = 7;
  s.champion_pick_intent = 8;
  s.assigned_position = "bottom";
  s.spell1_id = 4;
  s.spell2_id = 7;
  s.ally_picks = {{0, 20, ""}};
  s.pickable_champion_ids = Ids{1};
  s.can_hover_champion = true;
  s.banned_champion_ids = {99};
  s.unavailable_champion_ids = {98};
  const ChampSelectSnapshot before = s;

  apply_session_value(
      doc(R"({"actions":[[{"type":"ban","completed":true,"championId":12,"isAllyAction":false}]],
              "theirTeam":[{"cellId":5,"championId":40}]})"),
      s);
  EXPECT_EQ(s.champion_id, before.champion_id);
  EXPECT_EQ(s.champion_pick_intent, before.champion_pick_intent);
  EXPECT_EQ(s.assigned_position, before.assigned_position);
  EXPECT_EQ(s.spell1_id, before.spell1_id);
  EXPECT_EQ(s.spell2_id, before.spell2_id);
  EXPECT_EQ(s.ally_picks, before.ally_picks);
  EXPECT_EQ(s.pickable_champion_ids, before.pickable_champion_ids);
  EXPECT_EQ(s.local_cell_id, 2);
  // Bans, availability and the flags are replaced all the same.
  EXPECT_EQ(s.banned_champion_ids, (Ids{12}));
  EXPECT_EQ(s.their_team_bans, (Ids{12}));
  // The completed ban gives 12 and the opponent's pick gives 40. The seeded 98 is gone, so the
  // list is computed anew and not merged with the old one.
  EXPECT_EQ(s.unavailable_champion_ids, (Ids{12, 40}));
  // The document has no pick action for the local player, so the seeded true does not survive.
  EXPECT_FALSE(s.can_hover_champion);
  EXPECT_EQ(s.enemy_picks, (std::vector<EnemyPick>{{5, 40, ""}}));
}

// Own fields are updated one by one: a badly typed member leaves its old value in place and does
// not keep its neighbours from being read.
TEST(ApplySession, OwnMemberFieldsOnlyWhenWellTyped) {
  ChampSelectSnapshot s;
  s.spell1_id = 4;
  s.spell2_id = 14;
  s.assigned_position = "top";
  s.pickable_champion_ids = Ids{3, 1};
  apply_session_value(doc(R"({"localPlayerCellId":0,"myTeam":[
      {"cellId":0,"championId":0,"championPickIntent":55,"spell1Id":18446744073709552000,
       "spell2Id":"12","assignedPosition":null},
      {"cellId":0,"championId":99,"spell1Id":1}]})"),
                      s);
  // The intent is taken even though championId is 0, which means a champion can be intended before
  // one is shown.
  EXPECT_EQ(s.champion_pick_intent, 55);
  // 18446744073709552000 is beyond the signed 64-bit range and therefore reads as absent, so the
  // earlier 4 stays. Likewise the text "12" leaves spell2_id at 14, and the null position leaves
  // "top".
  EXPECT_EQ(s.spell1_id, 4);
  EXPECT_EQ(s.spell2_id, 14);
  EXPECT_EQ(s.assigned_position, "top");
  EXPECT_EQ(s.champion_id, 0);  // the first matching member only
  // The intended champion 55 is added to the known pickable ids, and the list comes out sorted
  // although it was seeded as 3, 1.
  EXPECT_EQ(s.pickable_champion_ids, (Ids{1, 3, 55}));
}

TEST(ApplySession, NeverTouchesPhaseQueueOrModeAndReadsAnyShape) {
  ChampSelectSnapshot s;
  s.phase = "ChampSelect";
  s.queue_id = 420;
  s.game_mode = "CLASSIC";
  // The same snapshot goes through all five shapes, so a change made by one of them would still
  // show in the final comparison.
  for (const char* text : {"null", "[]", "5", "\"x\"", "{}"}) apply_session_value(doc(text), s);
  ChampSelectSnapshot expected;
  expected.phase = "ChampSelect";
  expected.queue_id = 420;
  expected.game_mode = "CLASSIC";
  // Comparing whole snapshots also catches a field that a shapeless document moved away from its
  // default, not just the three set above.
  EXPECT_EQ(s, expected);
}

// The two fields are read independently: a queue with an id but no gameMode updates the id and
// keeps the mode. A gameMode outside the queue object is ignored, as the ARAM case shows. The id
// is narrowed to 32 bits, so 4294967295 arrives as -1.
TEST(ApplyGameflow, ReadsOnlyInsideTheQueueObject) {
  struct Case {
    const char* doc;
    std::int32_t queue_id;
    std::string game_mode;
  };
  const Case cases[] = {
      {R"({"gameData":{"queue":{"id":420,"gameMode":"CLASSIC"}}})", 420, "CLASSIC"},
      {R"({"gameMode":"ARAM","gameData":{"queue":{"id":450}}})", 450, "kept"},
      {R"({"gameData":{"queue":{"id":"450","gameMode":5}}})", 7, "kept"},
      {R"({"gameData":{"queue":null}})", 7, "kept"},
      {R"({"gameData":[]})", 7, "kept"},
      {R"([])", 7, "kept"},
      {R"({"gameData":{"queue":{"id":4294967295}}})", -1, "kept"},
  };
  for (const auto& c : cases) {
    ChampSelectSnapshot s;
    // 7 and "kept" occur in no document, so finding them afterwards proves that the field was left
    // alone. Each case starts from a fresh snapshot and cannot inherit a value from the one
    // before.
    s.queue_id = 7;
    s.game_mode = "kept";
    apply_gameflow_value(doc(c.doc), s);
    EXPECT_EQ(s.queue_id, c.queue_id) << c.doc;
    EXPECT_EQ(s.game_mode, c.game_mode) << c.doc;
  }
}

}  // namespace
}  // namespace pravik::champ_select
