// The snapshot record: its exact JSON text, equality over every field, the clearing and
// availability rules, and whole champion selects read from realistic client documents.
#include "commands/champ_select/snapshot.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "champ_select/fixture.hpp"

namespace pravik::champ_select {
namespace {

using Ids = std::vector<std::int32_t>;

// The comparison is exact, so a changed key order, an added space or a different default fails
// here. The idle defaults differ by field: queueId and localCellId are -1, champions and spells
// are 0, the pick and ban lists are [] and pickableChampionIds is null.
TEST(Snapshot, IdleTextIsCompactWithAllKeysInOrder) {
  EXPECT_EQ(to_json_text(ChampSelectSnapshot{}),
            R"({"phase":"None","queueId":-1,"gameMode":"","localCellId":-1,"championId":0,)"
            R"("championPickIntent":0,"canHoverChampion":false,"pickLockedIn":false,)"
            R"("assignedPosition":"","spell1Id":0,"spell2Id":0,"enemyPicks":[],"allyPicks":[],)"
            R"("bannedChampionIds":[],"myTeamBans":[],"theirTeamBans":[],)"
            R"("unavailableChampionIds":[],"pickableChampionIds":null})");
}

// Each entry moves one field away from its default, so a snapshot still equal to a default one
// means the comparison skips that field. A field added to the snapshot needs its own entry,
// because the loop checks only what the table lists.
TEST(Snapshot, EqualityCoversEveryField) {
  const std::function<void(ChampSelectSnapshot&)> changes[] = {
      [](auto& s) { s.phase = "ChampSelect"; },
      [](auto& s) { s.queue_id = 420; },
      [](auto& s) { s.game_mode = "ARAM"; },
      [](auto& s) { s.local_cell_id = 0; },
      [](auto& s) { s.champion_id = 1; },
      [](auto& s) { s.champion_pick_intent = 1; },
      [](auto& s) { s.can_hover_champion = true; },
      [](auto& s) { s.pick_locked_in = true; },
      [](auto& s) { s.assigned_position = "top"; },
      [](auto& s) { s.spell1_id = 4; },
      [](auto& s) { s.spell2_id = 4; },
      [](auto& s) {
        s.enemy_picks = {{5, 1, ""}};
      },
      [](auto& s) {
        s.ally_picks = {{0, 1, ""}};
      },
      [](auto& s) { s.banned_champion_ids = {1}; },
      [](auto& s) { s.my_team_bans = {1}; },
      [](auto& s) { s.their_team_bans = {1}; },
      [](auto& s) { s.unavailable_champion_ids = {1}; },
      [](auto& s) { s.pickable_champion_ids = Ids{}; },
  };
  // The last entry sets an empty pickable list, which must differ from the default of no list at
  // all. The message counts entries from one, in table order.
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    ChampSelectSnapshot s;
    changes[i](s);
    EXPECT_NE(s, ChampSelectSnapshot{}) << "field " << i + 1;
  }
  // Picks compare in sequence: the same two picks in swapped order are unequal, and so are lists
  // where only the last member of the second pick differs.
  ChampSelectSnapshot a, b;
  a.enemy_picks = {{5, 1, ""}, {6, 2, ""}};
  b.enemy_picks = {{6, 2, ""}, {5, 1, ""}};
  EXPECT_NE(a, b);
  b.enemy_picks = {{5, 1, ""}, {6, 2, "top"}};
  EXPECT_NE(a, b);
}

// Comparing with a fresh snapshot that has only the phase set also covers the fields this test
// leaves alone. The pickable list must return to having no value, not to an empty list.
TEST(Snapshot, ClearKeepsOnlyThePhase) {
  ChampSelectSnapshot s;
  s.phase = "InProgress";
  s.queue_id = 420;
  s.champion_id = 5;
  s.enemy_picks = {{5, 1, ""}};
  s.pickable_champion_ids = Ids{1};
  s.clear_champ_select();
  ChampSelectSnapshot expected;
  expected.phase = "InProgress";
  EXPECT_EQ(s, expected);
}

TEST(Snapshot, RetainLocalAvailability) {
  struct Case {
    std::optional<Ids> pickable;
    std::int32_t champion, intent;
    std::optional<Ids> expected;
  };
  // No list stays no list. With {1,2}, champion 7 and intent 2, only 7 is added because 2 is
  // already there. Zero and -3 are not added, and {3,1,3} comes back as {1,3}, sorted and without
  // repeats even when nothing is added.
  const Case cases[] = {
      {std::nullopt, 7, 2, std::nullopt}, {Ids{1, 2}, 7, 2, Ids{1, 2, 7}},
      {Ids{}, 7, 9, Ids{7, 9}},           {Ids{5}, 0, -3, Ids{5}},
      {Ids{3, 1, 3}, 0, 0, Ids{1, 3}},
  };
  for (const auto& c : cases) {
    ChampSelectSnapshot s;
    s.pickable_champion_ids = c.pickable;
    s.champion_id = c.champion;
    s.champion_pick_intent = c.intent;
    s.retain_local_availability();
    EXPECT_EQ(s.pickable_champion_ids, c.expected);
  }
}

// Whole champion selects from documents shaped like a real client's.
class SnapshotFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(SnapshotFixture, DocumentsGiveTheExpectedText) {
  const std::string name = GetParam();
  const auto c = testing::fixture(name);
  // A fixture that could not be read comes back as an empty object, so the test stops here before
  // the at() calls below would throw. The gameflow and pickable documents may be missing:
  // if_contains then gives a null pointer and apply_documents skips that step.
  ASSERT_TRUE(c.contains("session")) << name;
  const auto s =
      testing::apply_documents(std::string(c.at("phase").as_string()), c.if_contains("gameflow"),
                               c.at("session"), c.if_contains("pickable"));
  EXPECT_EQ(to_json_text(s), testing::expected_text(name));
}

// A name added to fixture_cases needs both its .json and its .expected.json file, and it also
// joins the pairs of the next test.
INSTANTIATE_TEST_SUITE_P(Cases, SnapshotFixture, ::testing::ValuesIn(testing::fixture_cases));

// A snapshot keeps its lists' storage from one session document to the next: whatever an earlier
// champion select left in them, the lists of a later document replace it whole.
TEST(SnapshotFixture, ListsOfALaterDocumentReplaceThoseOfAnEarlierOne) {
  // Five cases give 25 ordered pairs, including each case followed by itself.
  for (const char* earlier : testing::fixture_cases) {
    for (const char* later : testing::fixture_cases) {
      SCOPED_TRACE(std::string(earlier) + " then " + later);
      ChampSelectSnapshot reused;
      apply_session_value(testing::fixture(earlier).at("session"), reused);
      // The session below is a reference into this object, so the object needs a name that
      // outlives both uses.
      const auto later_documents = testing::fixture(later);
      const auto& session = later_documents.at("session");
      apply_session_value(session, reused);
      ChampSelectSnapshot fresh;
      apply_session_value(session, fresh);
      // Only the lists and two flags are compared, so a difference in another field, such as the
      // assigned position, would not show here.
      EXPECT_EQ(reused.enemy_picks, fresh.enemy_picks);
      EXPECT_EQ(reused.ally_picks, fresh.ally_picks);
      EXPECT_EQ(reused.banned_champion_ids, fresh.banned_champion_ids);
      EXPECT_EQ(reused.my_team_bans, fresh.my_team_bans);
      EXPECT_EQ(reused.their_team_bans, fresh.their_team_bans);
      EXPECT_EQ(reused.unavailable_champion_ids, fresh.unavailable_champion_ids);
      EXPECT_EQ(reused.can_hover_champion, fresh.can_hover_champion);
      EXPECT_EQ(reused.pick_locked_in, fresh.pick_locked_in);
    }
  }
}

}  // namespace
}  // namespace pravik::champ_select
