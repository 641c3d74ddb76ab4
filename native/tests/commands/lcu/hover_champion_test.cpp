// Summoner spells and champion hover against the fake League Client: the requests and bodies
// sent, what the fake's session holds afterwards, and every check of a hover, none of which
// lets a PATCH through.
#include "commands/lcu/hover_champion.hpp"

#include <gtest/gtest.h>

#include <boost/json/object.hpp>

#include <functional>
#include <string>
#include <vector>

#include "champ_select/fixture.hpp"
#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/set_my_spells.hpp"
#include "league_client.hpp"

namespace pravik::lcu {
namespace {

namespace bj = boost::json;
using Requests = std::vector<std::string>;

// These have the form the fake's log uses, method, space and path, and are compared whole.
const std::string get_phase = "GET /lol-gameflow/v1/gameflow-phase";
const std::string get_session = "GET /lol-champ-select/v1/session";
const std::string patch_selection = "PATCH /lol-champ-select/v1/session/my-selection";

// The ranked draft: the player in cell 2 has the open pick action 15; 238 is banned, 103 and
// 266 are picked, 61 is the player's own intent and free.
bj::object draft_session() {
  // Each call reads the fixture again and returns an object of its own, so a test can edit its
  // session without changing another's.
  return champ_select::testing::fixture("ranked_draft").at("session").as_object();
}

// The pointer leads into the session passed in, so edits through it change that session and it
// must not outlive it. A cell that is not in myTeam gives null.
bj::object* member_of(bj::object& session, std::int64_t cell) {
  for (auto& m : session.at("myTeam").as_array()) {
    if (m.at("cellId") == cell) return &m.as_object();
  }
  return nullptr;
}

// Actions are an array of groups, each an array of actions, hence the two loops. The pointer
// follows the same rules as that of member_of.
bj::object* action_of(bj::object& session, std::int64_t id) {
  for (auto& group : session.at("actions").as_array()) {
    for (auto& a : group.as_array()) {
      if (a.at("id") == id) return &a.as_object();
    }
  }
  return nullptr;
}

// Turns success and failure into one text, so a single comparison checks the outcome and shows the
// error message when it differs.
std::string text_of(const Result<void>& r) {
  return r ? "null" : "error: " + r.error();
}

class ChampSelectActions : public test::LeagueClientTest {
 protected:
  void in_champ_select(bj::object session) {
    set_state({{"phase", "ChampSelect"}, {"session", std::move(session)}});
  }

  // The local player's member of the fake's session now.
  bj::object local_member() {
    auto session = fake_->call("GET", "/state").at("session").as_object();
    // The result is dereferenced unchecked, so the fake's session must have a member in cell 2.
    // The member is copied out before the local session is destroyed.
    return *member_of(session, 2);
  }
};

TEST_F(ChampSelectActions, SpellsAreSentAsGivenWhateverThePhase) {
  in_champ_select(draft_session());
  struct Case {
    std::int32_t first;
    std::int32_t second;
    std::string body;
  };
  // The first two cases show that the order of the spells is kept. The last shows that 0 and -1
  // are sent unchanged, with no range check first.
  const Case cases[] = {
      {4, 14, R"({"spell1Id":4,"spell2Id":14})"},
      {14, 4, R"({"spell1Id":14,"spell2Id":4})"},
      {0, -1, R"({"spell1Id":0,"spell2Id":-1})"},
  };
  for (const auto& c : cases) {
    // Emptying the log for each case makes this case's PATCH request 0, the index raw_body reads
    // below.
    clear_log();
    EXPECT_EQ(text_of(run(lcu_set_my_spells(state_, c.first, c.second))), "null");
    // The list must match exactly, so reading the phase or session before the PATCH would fail
    // here.
    EXPECT_EQ(requests(), Requests{patch_selection});
    EXPECT_EQ(raw_body(0), c.body);
    const auto me = local_member();
    EXPECT_EQ(me.at("spell1Id"), c.first);
    EXPECT_EQ(me.at("spell2Id"), c.second);
  }

  // Outside champion select the request goes all the same, and the client's answer decides.
  set_state({{"phase", "None"}, {"session", nullptr}});
  clear_log();
  EXPECT_EQ(text_of(run(lcu_set_my_spells(state_, 4, 14))),
            "error: LCU PATCH /lol-champ-select/v1/session/my-selection \u2192 404 Not Found");
  EXPECT_EQ(requests(), Requests{patch_selection});

  clear_log();
  // A default state has no connection, so the call fails by itself and the log stays empty.
  LcuState away;
  EXPECT_EQ(text_of(run(lcu_set_my_spells(away, 4, 14))), "error: LCU not connected");
  EXPECT_TRUE(requests().empty());
}

TEST_F(ChampSelectActions, AHoverPutsTheChampionIntoTheOpenPick) {
  in_champ_select(draft_session());
  EXPECT_EQ(text_of(run(lcu_hover_champion(state_, 222))), "null");
  // The order matters: the phase is checked first, then the session supplies the action id 15 that
  // ends the PATCH path.
  EXPECT_EQ(requests(),
            (Requests{get_phase, get_session, "PATCH /lol-champ-select/v1/session/actions/15"}));
  // Index 2 is the third request, the PATCH. Sending completed as false shows the champion without
  // locking it in.
  EXPECT_EQ(raw_body(2), R"({"championId":222,"completed":false})");
  // The action is in progress, so the fake shows the champion as the player's.
  EXPECT_EQ(local_member().at("championId"), 222);
}

TEST_F(ChampSelectActions, EveryFailedCheckEndsTheHoverBeforeAnyPatch) {
  auto spectating = draft_session();
  spectating["isSpectating"] = true;
  auto no_pick = draft_session();
  no_pick["localPlayerCellId"] = 7;  // a cell of the other team
  // The locked-in case below asks for 238, which is also banned. Two checks could refuse it, and
  // the expected error shows which one comes first.
  auto locked_in = draft_session();
  (*action_of(locked_in, 15))["completed"] = true;
  (*action_of(locked_in, 15))["championId"] = 61;

  // The arrange step is a function because it has to run inside the loop, after the fake is reset.
  // The sent list shows how far the hover got before it was refused.
  struct Case {
    std::string_view what;
    std::function<void()> arrange;
    std::int32_t champion;
    std::string error;
    Requests sent;
  };
  // Puts a good draft in place first, so the overridden phase answer is the only thing wrong. The
  // answer is captured by value because the returned function runs after this call has ended.
  const auto phase_answer = [&](bj::object answer) {
    return [this, answer] {
      in_champ_select(draft_session());
      override_answer(endpoints::gameflow_phase, answer);
    };
  };
  const auto session = [&](bj::object s) { return [this, s] { in_champ_select(s); }; };
  // The rows follow the order of the checks: connection, phase, session, then the champion and the
  // pick. Even champion 0 is refused only after both GETs. The phase must match in case too, so
  // "champselect" counts as no longer active.
  const Case cases[] = {
      {"no client", [] {}, 61, "LCU not connected", {}},
      {"phase refused",
       phase_answer({{"status", 503}}),
       61,
       "LCU GET /lol-gameflow/v1/gameflow-phase \u2192 503 Service Unavailable",
       {get_phase}},
      {"phase not a text",
       phase_answer({{"status", 200}, {"bodyText", "5"}}),
       61,
       "invalid type: integer `5`, expected a string at line 1 column 1",
       {get_phase}},
      {"game already on",
       [this] {
         // The full draft is still there, so the phase alone must end the hover, before the
         // session is requested.
         set_state({{"phase", "InProgress"}, {"session", draft_session()}});
       },
       61,
       std::string(select_no_longer_active),
       {get_phase}},
      {"phase in other case",
       phase_answer({{"status", 200}, {"bodyText", R"("champselect")"}}),
       61,
       std::string(select_no_longer_active),
       {get_phase}},
      {"no session",
       [this] {
         set_state({{"phase", "ChampSelect"}});
       },
       61,
       "LCU GET /lol-champ-select/v1/session \u2192 404 Not Found",
       {get_phase, get_session}},
      {"session with a key twice",
       [this] {
         in_champ_select(draft_session());
         // The duplicate is reported where the second key ends: the first "timer" fills columns 2
         // to 8, the second 12 to 18, hence column 18.
         override_answer(endpoints::champ_select_session,
                         {{"status", 200}, {"bodyText", R"({"timer":1,"timer":2})"}});
       },
       61,
       "duplicate field `timer` at line 1 column 18",
       {get_phase, get_session}},
      {"champion zero",
       session(draft_session()),
       0,
       std::string(invalid_champion),
       {get_phase, get_session}},
      {"negative champion",
       session(draft_session()),
       -61,
       std::string(invalid_champion),
       {get_phase, get_session}},
      {"spectator",
       session(spectating),
       61,
       std::string(no_pick_available),
       {get_phase, get_session}},
      {"no pick of the player",
       session(no_pick),
       61,
       std::string(no_pick_available),
       {get_phase, get_session}},
      // Locked in comes before availability.
      {"locked in",
       session(locked_in),
       238,
       std::string(already_locked_in),
       {get_phase, get_session}},
      {"banned",
       session(draft_session()),
       238,
       std::string(champion_unavailable),
       {get_phase, get_session}},
      {"picked by the other team",
       session(draft_session()),
       103,
       std::string(champion_unavailable),
       {get_phase, get_session}},
      {"picked by a teammate",
       session(draft_session()),
       266,
       std::string(champion_unavailable),
       {get_phase, get_session}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Overrides and state set by one row would otherwise carry over into the next, so both are
    // cleared before arranging.
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    ASSERT_TRUE(fake_->control("POST", "/reset", bj::object{}));
    c.arrange();
    // Cleared after arranging, so the log holds only what the hover itself sends.
    clear_log();
    LcuState away;
    // The row is chosen by its label, so renaming "no client" in the table means changing it here
    // as well.
    const LcuState& state = c.what == "no client" ? away : state_;
    EXPECT_EQ(text_of(run(lcu_hover_champion(state, c.champion))), "error: " + c.error);
    // No expected list contains a PATCH and the comparison is exact, so a PATCH that slipped
    // through would fail its row.
    EXPECT_EQ(requests(), c.sent);
  }
}

// Calls hover_request on the document alone, without the fake. Champion 103, refused in the table
// above, is now accepted, while the banned 238 is still refused: the flag lifts only the rule
// about picks.
TEST(HoverRequest, AllowsAChampionOthersPickedWhenDuplicatesAreAllowed) {
  auto session = draft_session();
  session["allowDuplicatePicks"] = true;
  auto picked = hover_request(session, 103);
  // The endpoint and body can be read only from a successful result, so a refusal stops the test
  // here and prints its error.
  ASSERT_TRUE(picked) << picked.error();
  EXPECT_EQ(picked->endpoint, "/lol-champ-select/v1/session/actions/15");
  EXPECT_EQ(picked->body, (bj::value{{"championId", 103}, {"completed", false}}));
  auto banned = hover_request(session, 238);
  ASSERT_FALSE(banned);
  EXPECT_EQ(banned.error(), champion_unavailable);
}

}  // namespace
}  // namespace pravik::lcu
