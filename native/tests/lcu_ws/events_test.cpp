// The event rules, Base64, the subscription frames and the reconnect delays, without a network.
#include "commands/lcu_ws/events.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <string>

#include "commands/lcu_ws/reconnect.hpp"
#include "json/strict.hpp"

namespace pravik::lcu_ws {
namespace {

namespace bj = boost::json;
using namespace std::chrono_literals;
using champ_select::ChampSelectSnapshot;

// The inputs to the encoding are "riot:" (5 bytes) and "riot:abc" (8 bytes). Both leave two bytes
// for the last group of three, so each text ends in a single "=".
TEST(Authorization, AnEmptyTokenIsRiotColonAlone) {
  EXPECT_EQ(authorization_value(""), "Basic cmlvdDo=");
  EXPECT_EQ(authorization_value("abc"), "Basic cmlvdDphYmM=");
}

// Comparing whole vectors pins the order of the events as well as the text, where even a space
// after a comma would fail. The socket test builds its expected frames from these same two
// functions, so the literal names are checked here.
TEST(Subscriptions, AreCompactFramesInOrder) {
  std::vector<std::string> frames;
  for (auto name : subscribed_events()) frames.push_back(subscription_frame(name));
  EXPECT_EQ(frames, (std::vector<std::string>{
                        R"([5,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"])",
                        R"([5,"OnJsonApiEvent_lol-champ-select_v1_session"])",
                        R"([5,"OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids"])"}));
}

// Each delay is written before it is advanced, so the list starts with the initial 500ms. Doubling
// goes on up to 8s; the next step would be 16s and is cut to the cap of 10s, where it stays.
TEST(ReconnectDelays, DoubleToTheCapAndStartOverAfterALongAttempt) {
  const ReconnectDelays d;
  std::vector<std::string> written;
  auto delay = d.initial;
  for (int i = 0; i < 8; ++i) {
    written.push_back(format_delay(delay));
    // An attempt of 1 s counts as short, so this call takes the doubling branch on each round.
    delay = next_delay(delay, 1s, d);
  }
  EXPECT_EQ(written,
            (std::vector<std::string>{"500ms", "1s", "2s", "4s", "8s", "10s", "10s", "10s"}));
  // An attempt of 40 s is over the 30 s limit, so 8s falls back to the initial delay instead of
  // growing to the cap.
  EXPECT_EQ(next_delay(8s, 40s, d), 500ms);
  EXPECT_EQ(next_delay(1s, 30s, d), 2s);  // exactly 30 s is not longer than 30 s
}

// A snapshot in the middle of a champion select, so that clearing shows.
ChampSelectSnapshot in_progress(std::string phase) {
  // The phase is a parameter so that the same picks can be placed in any phase. The other fields
  // set here differ from a default snapshot, which makes a wrongly kept or wrongly cleared one
  // show in the compared text.
  ChampSelectSnapshot s;
  s.phase = std::move(phase);
  s.queue_id = 420;
  s.local_cell_id = 2;
  s.champion_id = 61;
  s.enemy_picks = {{5, 103, ""}};
  s.banned_champion_ids = {64};
  s.pickable_champion_ids = std::vector<std::int32_t>{1, 22, 61};
  return s;
}

// Everything except the phase stays at its default; comparing with this proves that queue, picks,
// bans and pickable list were all reset.
ChampSelectSnapshot cleared(std::string phase) {
  ChampSelectSnapshot s;
  s.phase = std::move(phase);
  return s;
}

// Works on its own copy. The cases use it to set up stale picks under the phase "None", a state in
// which a null session must clear them.
ChampSelectSnapshot with_phase(ChampSelectSnapshot s, std::string phase) {
  s.phase = std::move(phase);
  return s;
}

// One row of the table: `message` is applied to a copy of `start` and must give `expected`.
// `message` is a bare pointer, so the string it points into has to outlive the table. `hydrate`
// and `problem` default to false, so a row names them only when the event must ask for a hydration
// or report a problem.
struct EventCase {
  const char* what;
  ChampSelectSnapshot start;
  const char* message;
  ChampSelectSnapshot expected;
  bool hydrate = false;
  bool problem = false;
};

TEST(ApplyEvent, FollowsThePhaseSessionAndPickableRules) {
  const std::string phase_ev = "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase";
  const std::string session_ev = "OnJsonApiEvent_lol-champ-select_v1_session";
  const std::string pick_ev = "OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids";
  // `rest` must bring its own leading comma. An empty `rest` gives a two-element array, which is
  // how the case without a third element is made.
  auto ev = [](const std::string& name, const std::string& rest) {
    return std::string("[8,\"") + name + "\"" + rest + "]";
  };
  const auto phase_a = ev(phase_ev, R"(,{"data":"ChampSelect","eventType":"Update"})");
  const auto phase_gs = ev(phase_ev, R"(,{"data":"GameStart"})");
  const auto phase_none = ev(phase_ev, R"(,{"data":"None"})");
  const auto phase_lobby = ev(phase_ev, R"(,{"data":"Lobby"})");
  const auto phase_5 = ev(phase_ev, R"(,{"data":5})");
  const auto phase_bare = ev(phase_ev, "");
  const auto session_null = ev(session_ev, R"(,{"data":null,"eventType":"Delete"})");
  const auto session_nodata = ev(session_ev, R"(,{"eventType":"Update"})");
  const auto session_obj = ev(session_ev, R"(,{"data":{"localPlayerCellId":7}})");
  const auto pick_list = ev(pick_ev, R"(,{"data":[22,1,22,-3]})");
  const auto pick_bad = ev(pick_ev, R"(,{"data":{"ids":[1]}})");
  // Same name and data as `session_obj`, with only the leading number changed, so the 7 alone must
  // be the reason that nothing is applied.
  const auto seven = R"([7,")" + session_ev + R"(",{"data":{"localPlayerCellId":7}}])";

  // A session object is applied even when the phase is "None": cell 7 is taken over and the phase
  // stays as it was.
  ChampSelectSnapshot session_applied_idle = cleared("None");
  session_applied_idle.local_cell_id = 7;
  // The message carries [22,1,22,-3]. The expected list is sorted, holds 22 once, has no -3, and
  // still contains 61, the local champion, although the message does not name it.
  ChampSelectSnapshot picked = in_progress("ChampSelect");
  picked.pickable_champion_ids = std::vector<std::int32_t>{1, 22, 61};  // local champion kept
  // Data that is not a list leaves the pickable champions unknown (nullopt), which is different
  // from an empty list and from keeping the old one.
  ChampSelectSnapshot pick_null = in_progress("ChampSelect");
  pick_null.pickable_champion_ids = std::nullopt;

  // Columns are the trace text, start, message, expected, hydrate, problem. The c_str() pointers
  // stay valid because the strings above are const locals that live until the test ends.
  const EventCase cases[] = {
      {"None then ChampSelect hydrates", cleared("None"), phase_a.c_str(), cleared("ChampSelect"),
       true},
      {"a repeated ChampSelect does not hydrate", in_progress("ChampSelect"), phase_a.c_str(),
       in_progress("ChampSelect")},
      {"GameStart keeps the picks", in_progress("ChampSelect"), phase_gs.c_str(),
       in_progress("GameStart")},
      {"None after InProgress clears", in_progress("InProgress"), phase_none.c_str(),
       cleared("None")},
      {"a phase outside the live ones after None changes only the phase", cleared("None"),
       phase_lobby.c_str(), cleared("Lobby")},
      {"phase data 5", in_progress("ChampSelect"), phase_5.c_str(), in_progress("ChampSelect"),
       false, true},
      {"phase without a third element", in_progress("ChampSelect"), phase_bare.c_str(),
       in_progress("ChampSelect"), false, true},
      {"session null in ChampSelect", in_progress("ChampSelect"), session_null.c_str(),
       in_progress("ChampSelect")},
      {"session null while None clears", with_phase(in_progress("x"), "None"), session_null.c_str(),
       cleared("None")},
      {"session without data", with_phase(in_progress("x"), "None"), session_nodata.c_str(),
       with_phase(in_progress("x"), "None")},
      {"session object applies outside live phases", cleared("None"), session_obj.c_str(),
       session_applied_idle},
      {"pickable outside ChampSelect", in_progress("GameStart"), pick_list.c_str(),
       in_progress("GameStart")},
      {"pickable list keeps the local champion", in_progress("ChampSelect"), pick_list.c_str(),
       picked},
      {"pickable that is not a list", in_progress("ChampSelect"), pick_bad.c_str(), pick_null},
      {"only the integer 8", in_progress("ChampSelect"), "[8]", in_progress("ChampSelect")},
      {"first element 7", cleared("None"), seven.c_str(), cleared("None")},
      {"an object", cleared("None"), R"({"data":1})", cleared("None")},
      {"8 as a text", cleared("None"), R"(["8","x",{}])", cleared("None")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChampSelectSnapshot s = c.start;
    // bj::parse throws on malformed text, so each row needs valid JSON. Malformed frames belong in
    // the EventReader test below.
    const auto outcome = apply_event(bj::parse(c.message), s);
    EXPECT_EQ(champ_select::to_json_text(s), champ_select::to_json_text(c.expected));
    EXPECT_EQ(outcome.hydrate, c.hydrate);
    EXPECT_EQ(outcome.problem.has_value(), c.problem);
    // Guards the dereference in rows where no problem is expected. The phase event is the one kind
    // that reports a problem in this table, hence the single message.
    if (c.problem) {
      EXPECT_EQ(*outcome.problem, "gameflow-phase event without string data");
    }
  }
}

// The task reads every frame straight from its text with one reader: the same messages, the same
// refusals with the same reasons, as a parse of the whole frame read by read_event, for frames of
// every shape the event rules speak of, a key given twice deep inside, one frame larger than the
// rest, and whatever came before.
TEST(EventReader, ReadsEachFrameAsTheParsedFrame) {
  const std::string phase_ev = "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase";
  const std::string session_ev = "OnJsonApiEvent_lol-champ-select_v1_session";
  const std::string pick_ev = "OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids";
  auto ev = [](const std::string& name, const std::string& rest) {
    return std::string("[8,\"") + name + "\"" + rest + "]";
  };
  // The ids 1 to 30000 joined by commas make about 169,000 characters, so this frame dwarfs its
  // neighbours and the small frames after it follow a large one.
  std::string many_ids;
  for (int id = 1; id <= 30000; ++id) many_ids += (id > 1 ? "," : "") + std::to_string(id);
  // The order matters: refused and oversized frames sit between good ones, so anything the reader
  // carries over from them would spoil the next comparison.
  const std::string frames[] = {
      ev(session_ev, R"(,{"data":{"localPlayerCellId":1,"myTeam":[{"cellId":1,"championId":7,)"
                     R"("assignedPosition":"middle"}],"theirTeam":[{"cellId":6,"championId":9}]},)"
                     R"("eventType":"Update","uri":"/lol-champ-select/v1/session"})"),
      ev(pick_ev, ",{\"data\":[" + many_ids + "]}"),
      ev(session_ev, R"(,{"data":{"myTeam":[{"cellId":1,"championId":7,"championId":8}]}})"),
      "not json",
      ev(session_ev, R"(,{"data":{"localPlayerCellId":2,"theirTeam":[]}})"),
      ev(phase_ev, R"(,{"data":"ChampSelect","eventType":"Update"})"),
      ev(phase_ev, R"(,{"data":5})"),
      ev(phase_ev, R"(,{"data":{"phase":"Lobby"}})"),
      ev(phase_ev, ""),
      ev(phase_ev, R"(,{"eventType":"Update"},{"data":"Lobby"})"),
      ev(phase_ev, R"(,["data","Lobby"])"),
      ev(phase_ev, R"(,{"d\u0061ta":"InProgress"})"),
      ev(phase_ev, R"(,{"data":"None","data":"Lobby"})"),
      ev(session_ev, R"(,{"data":null,"eventType":"Delete"})"),
      ev(session_ev, R"(,{"eventType":"Update"})"),
      ev(session_ev, R"(,{"data":[{"localPlayerCellId":1}]})"),
      ev(session_ev, R"(,{"data":12})"),
      ev(session_ev, R"(,{"data":{"timer":{"a":1,"a":2}}})"),
      ev(session_ev, R"(,{"uri":{"data":{"localPlayerCellId":3}},"data":{"localPlayerCellId":4}})"),
      ev(pick_ev, R"(,{"data":[22,1,22,-3,[5],{"a":6}]})"),
      ev(pick_ev, R"(,{"data":{"ids":[1]}})"),
      ev(pick_ev, R"(,{"data":null})"),
      ev(pick_ev, ""),
      ev("OnJsonApiEvent_other", R"(,{"data":{"localPlayerCellId":3}})"),
      R"([8,5,{"data":"ChampSelect"}])",
      R"([8.0,")" + phase_ev + R"(",{"data":"ChampSelect"}])",
      R"([7,")" + phase_ev + R"(",{"data":"ChampSelect"}])",
      R"(["8",")" + phase_ev + R"(",{"data":"ChampSelect"}])",
      R"([[8],")" + phase_ev + R"(",{"data":"ChampSelect"}])",
      "[8]",
      "[]",
      R"({"data":1})",
      R"("text")",
      R"([8,")" + phase_ev + R"(",{"data":"ChampSelect"},{"data":"None"}] )",
      R"([8,")" + phase_ev + R"(",{"data":"ChampSelect"}] x)",
      R"([8,")" + phase_ev + R"(",{"data":1e400}])",
  };
  // Shared by all frames and both passes on purpose; a new reader per frame would hide leftovers
  // from an earlier one.
  EventReader reader;
  ChampSelectSnapshot read_snapshot, parsed_snapshot;
  // Pickable events are ignored outside ChampSelect, so both snapshots begin in that phase for the
  // first list to have an effect.
  read_snapshot.phase = parsed_snapshot.phase = "ChampSelect";
  // The second pass puts the first frames behind the last ones, with the reader and the snapshots
  // as the first pass left them.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& frame : frames) {
      // Cut to 90 characters, or a failure on the large frame would print all of its ids.
      SCOPED_TRACE(frame.substr(0, 90));
      // New for each frame, so what persists between frames is the reader and the two snapshots.
      EventMessage read, parsed;
      const auto ok = reader.read(frame, read);
      const auto tree = json::parse_strict(frame);
      // This has to stop the test on a mismatch: the code below reads ok.error() when the tree
      // failed and uses `read` when it did not, and both are right only if the two sides agree.
      ASSERT_EQ(ok.has_value(), tree.has_value());
      if (!tree) {
        EXPECT_EQ(ok.error(), tree.error());
        continue;
      }
      read_event(*tree, parsed);
      EXPECT_EQ(read, parsed);
      // Each side changes its own snapshot and is never copied from the other, so a difference in
      // one frame is caught at once by the comparison that follows.
      const auto a = apply_event(read, read_snapshot);
      const auto b = apply_event(*tree, parsed_snapshot);
      EXPECT_EQ(read_snapshot, parsed_snapshot);
      EXPECT_EQ(a.hydrate, b.hydrate);
      EXPECT_EQ(a.problem, b.problem);
    }
  }
  EXPECT_EQ(parsed_snapshot.pickable_champion_ids, read_snapshot.pickable_champion_ids);
}

}  // namespace
}  // namespace pravik::lcu_ws
