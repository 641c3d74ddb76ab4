// The event WebSocket task against the fake League Client: the delayed start, the credentials and
// subscriptions, a scripted champion select and its exact payloads, the ends of an attempt, the
// delays, and silence after an abort.
#include "commands/lcu_ws/ws_task.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "commands/champ_select/documents.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "commands/lcu_ws/events.hpp"
#include "json/strict.hpp"
#include "recorder.hpp"
#include "support/fake_process.hpp"

namespace pravik::lcu_ws {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using champ_select::ChampSelectSnapshot;
using test::FakeProcess;
using test::Recorder;

// The event name under which the task publishes a snapshot; its payload is compared with
// to_json_text of the expected one.
constexpr std::string_view update = "champ-select:update";

// A fixed name under the temporary directory, so each start_league call in this program passes the
// same directory.
fs::path pki_dir() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "lcu_ws_test_pki";
}

// Looks for the fixture relative to the source directory, or to the working directory when the
// variable is unset. A missing file yields empty text, which does not parse: the expectation fails
// with the path, and the empty object returned makes a later at() throw.
bj::object read_fixture(const std::string& name) {
  const char* src = std::getenv("PRAVIK_TEST_SOURCE_DIR");
  const auto path =
      fs::path(src ? src : ".") / ".." / "commands" / "data" / "champ_select" / (name + ".json");
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  auto doc = json::parse_strict(s.str());
  EXPECT_TRUE(doc && doc->is_object()) << path;
  return doc && doc->is_object() ? doc->get_object() : bj::object{};
}

// The snapshot of a fresh champion select built from a fixture's three documents.
ChampSelectSnapshot hydrated(const bj::object& draft) {
  // The availability step comes last because it needs both the session, which tells the local
  // champion, and the pickable list.
  ChampSelectSnapshot s;
  s.phase = "ChampSelect";
  champ_select::apply_gameflow_value(draft.at("gameflow"), s);
  champ_select::apply_session_value(draft.at("session"), s);
  s.pickable_champion_ids = champ_select::champion_ids(draft.at("pickable"));
  s.retain_local_availability();
  return s;
}

// The defaults give retries after 20, 40, 80 and then 160 ms, short enough to watch several. The
// 30 s limit for a long attempt is out of reach of a normal test, so the delays do not start over
// unless a test passes a smaller one.
WsTaskOptions fast(Recorder& rec, std::chrono::milliseconds initial = 20ms,
                   std::chrono::milliseconds max = 160ms,
                   std::chrono::milliseconds long_attempt = 30s) {
  return {.delays = {.initial = initial, .max = max, .long_attempt = long_attempt},
          .handshake_timeout = 5s,
          .diagnostics = rec.diagnostics()};
}

// Returns null when the process does not start, so callers must check before use. The fake's root
// certificate is installed here because the client has to accept the fake's TLS certificate before
// any connection can succeed.
std::unique_ptr<FakeProcess> start_league(std::vector<std::string> args = {}) {
  auto fake = FakeProcess::start({.kind = "league", .pki_dir = pki_dir(), .args = std::move(args)});
  EXPECT_TRUE(fake.has_value()) << (fake ? "" : fake.error());
  if (!fake) return nullptr;
  auto root = (*fake)->read_file("lcuCaFile");
  EXPECT_TRUE(root.has_value());
  if (root) lcu::install_root_cert(*root);
  return std::move(*fake);
}

// True once the fake holds a socket with all three subscriptions.
bool subscribed(FakeProcess& fake) {
  // A failed control request counts as "not yet", which lets this be polled inside Recorder::wait.
  auto ws = fake.control("GET", "/ws");
  if (!ws || !ws->is_object()) return false;
  for (const auto& c : ws->at("clients").as_array()) {
    if (c.at("subscriptions").as_array().size() == 3) return true;
  }
  return false;
}

// A failed request gives false, not "no clients", so a wait on this cannot end early by mistake.
bool no_clients(FakeProcess& fake) {
  auto ws = fake.control("GET", "/ws");
  return ws && ws->is_object() && ws->at("clients").as_array().empty();
}

lcu::LcuConnection connection_of(const FakeProcess& fake) {
  return {fake.port(), fake.text("token")};
}

bool line_with(Recorder& rec, std::string_view part) {
  for (auto& l : rec.lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// The fake opens its socket 1500 ms late, so the first attempts must fail and walk through the
// delays before one succeeds.
TEST(WsTaskStart, RetriesUntilTheDelayedSocketAcceptsThenSubscribesInOrder) {
  auto fake = start_league({"--ws-delay-ms", "1500"});
  ASSERT_TRUE(fake);
  // Empties the log so that the frames compared below come from this task alone.
  ASSERT_TRUE(fake->control("DELETE", "/log"));
  // Declared before the runtime and therefore destroyed after it, since the task's callbacks write
  // into it.
  Recorder rec;
  net::Runtime runtime;
  auto state = std::make_shared<champ_select::ChampSelectState>();
  auto task = spawn_ws_task(runtime, rec.emit(), state, connection_of(*fake), fast(rec));

  ASSERT_TRUE(rec.wait([&] { return subscribed(*fake); }));
  const auto lines = rec.lines();
  const auto reports = rec.ws_errors();
  ASSERT_GE(lines.size(), 3u);
  // A line and its report are recorded by separate calls, so the reports may be one short of the
  // lines when they are copied.
  ASSERT_GE(reports.size() + 1, lines.size());
  const std::string delays[] = {"20ms", "40ms", "80ms", "160ms"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("LCU WS: connect: ", 0), 0u) << lines[i];
    // From the fourth line on the index stays at 3, because the delay stays at the 160 ms cap
    // however many retries the machine needed.
    const std::string& expected_delay = delays[std::min<std::size_t>(i, 3)];
    EXPECT_TRUE(lines[i].ends_with("; retry in " + expected_delay)) << lines[i];
    if (i < reports.size()) {
      EXPECT_EQ(reports[i].first, "handshake");
    }
  }

  // The last logged opening is the one that led to the subscriptions, hence status 101.
  auto opens = fake->log("kind=ws-open");
  ASSERT_TRUE(opens);
  const auto& accepted = opens->back().as_object();
  EXPECT_EQ(accepted.at("status").to_number<int>(), 101);
  EXPECT_EQ(accepted.at("headers").at("authorization").as_string(),
            authorization_value(fake->text("token")));
  EXPECT_TRUE(accepted.at("protocols").is_null());  // no subprotocol asked for
  auto recv = fake->log("kind=ws-recv");
  ASSERT_TRUE(recv);
  std::vector<std::string> frames;
  for (const auto& r : *recv) frames.emplace_back(r.at("text").as_string());
  std::vector<std::string> expected;
  for (auto name : subscribed_events()) expected.push_back(subscription_frame(name));
  EXPECT_EQ(frames, expected);
  EXPECT_TRUE(rec.events().empty());  // the client is idle: nothing to publish
  // Waiting for the task to finish after the abort ensures it no longer uses the recorder when the
  // locals are destroyed.
  task.abort();
  EXPECT_TRUE(task.handle().wait_for(10s));
}

// One fake client serves the whole suite, while runtime, recorder, state and task are new for each
// test. Whatever a test changes in the fake therefore has to be undone in SetUp.
class WsTaskTest : public ::testing::Test {
 protected:
  // The pointer is released into a static, so TearDownTestSuite must delete it. If the start
  // failed it is null and SetUp's first assertion stops each test.
  static void SetUpTestSuite() { fake_ = start_league().release(); }
  static void TearDownTestSuite() {
    delete fake_;
    fake_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(fake_, nullptr);
    auto root = fake_->read_file("lcuCaFile");
    ASSERT_TRUE(root);
    lcu::install_root_cert(*root);
    // The test of the long attempt leaves the socket refusing connections, so this must be
    // switched back on.
    ASSERT_TRUE(fake_->control("POST", "/ws/accept", bj::object{{"accept", true}}));
    // With `emit` false the fake changes its documents without pushing events, so setting the
    // start state sends nothing to a socket.
    ASSERT_TRUE(fake_->control("POST", "/state",
                               bj::object{{"phase", "None"},
                                          {"session", nullptr},
                                          {"pickable", bj::array{}},
                                          {"gameflowSession", nullptr},
                                          {"emit", false}}));
    // Removes a replaced response body, such as the session with a doubled key, which would
    // otherwise be served to later tests.
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    ASSERT_TRUE(fake_->control("DELETE", "/log"));
  }

  // Runs before the members are destroyed, so the task has ended before the recorder it writes to
  // goes away. Tests that spawn their own task leave `task_` empty and must end it themselves.
  void TearDown() override {
    if (task_) {
      task_->abort();
      EXPECT_TRUE(task_->handle().wait_for(10s));
    }
  }

  // Starts the task and waits until it has subscribed and read the phase.
  void start(WsTaskOptions options) {
    task_.emplace(
        spawn_ws_task(runtime_, rec_.emit(), state_, connection_of(*fake_), std::move(options)));
    // Being subscribed is not enough: a test that changed the phase before the task's first read
    // would have its new phase taken as the starting one, and the event after it would be no
    // change. SetUp emptied the log, so a phase request found here is from this test.
    ASSERT_TRUE(rec_.wait([&] {
      auto log = fake_->log("kind=http&path=/lol-gameflow/v1/gameflow-phase");
      return subscribed(*fake_) && log && !log->empty();
    }));
  }

  // A failed assertion inside a helper leaves the helper, not the test, so the calling test runs
  // on and reports its own failures too.
  void control(std::string_view method, std::string_view path, bj::value body) {
    auto done = fake_->control(method, path, body);
    ASSERT_TRUE(done) << done.error();
  }

  // The client is in champion select with the fixture's documents, and says nothing yet.
  void in_champ_select(const bj::object& draft) {
    control("POST", "/state",
            bj::object{{"phase", "ChampSelect"},
                       {"gameflowSession", draft.at("gameflow")},
                       {"session", draft.at("session")},
                       {"pickable", draft.at("pickable")},
                       {"emit", false}});
  }

  // Sends an event with the given uri, as the client does.
  void event(std::string_view uri, bj::value data) {
    control("POST", "/event", bj::object{{"uri", uri}, {"data", std::move(data)}});
  }

  static inline FakeProcess* fake_ = nullptr;
  net::Runtime runtime_;
  Recorder rec_;
  std::shared_ptr<champ_select::ChampSelectState> state_ =
      std::make_shared<champ_select::ChampSelectState>();
  std::optional<WsTask> task_;
};

// `want` grows next to the script and ends with five payloads: hydration, hover, pickable list,
// GameStart and None. `expected` is carried from step to step, as the task carries its own
// snapshot.
TEST_F(WsTaskTest, ScriptedChampSelectPublishesEachChangeOnce) {
  const auto draft = read_fixture("ranked_draft");
  start(fast(rec_));

  // The documents of a fresh champion select, as the client pushes them.
  ChampSelectSnapshot expected = hydrated(draft);
  std::vector<std::string> want{champ_select::to_json_text(expected)};

  // The documents are put in place silently before the phase changes, because the hydration set
  // off by the phase event reads them from the fake.
  control("POST", "/state",
          bj::object{{"gameflowSession", draft.at("gameflow")},
                     {"session", draft.at("session")},
                     {"pickable", draft.at("pickable")},
                     {"emit", false}});
  control("POST", "/state", bj::object{{"phase", "ChampSelect"}});  // phase event: hydrate

  // The local player hovers a champion: one change; the same document again: none.
  bj::value session = draft.at("session");
  // The local player is the team member whose cellId equals localPlayerCellId; the intent is set
  // on that cell alone.
  for (auto& cell : session.at("myTeam").as_array()) {
    if (cell.at("cellId") == session.at("localPlayerCellId"))
      cell.as_object()["championPickIntent"] = 236;
  }
  champ_select::apply_session_value(session, expected);
  want.push_back(champ_select::to_json_text(expected));
  // Sent twice but added to `want` once: an event that leaves the snapshot as it was must not
  // publish.
  event("/lol-champ-select/v1/session", session);
  event("/lol-champ-select/v1/session", session);

  event("/lol-champ-select/v1/pickable-champion-ids", bj::array{22, 51, 236});
  expected.pickable_champion_ids = std::vector<std::int32_t>{22, 51, 236};
  expected.retain_local_availability();
  want.push_back(champ_select::to_json_text(expected));

  // The stored phase is changed silently and the event is then sent by hand, so exactly one phase
  // event reaches the socket.
  control("POST", "/state", bj::object{{"phase", "GameStart"}, {"emit", false}});
  event("/lol-gameflow/v1/gameflow-phase", "GameStart");
  expected.phase = "GameStart";
  want.push_back(champ_select::to_json_text(expected));
  // None ends the champion select and clears the picks, so the last payload is that of a default
  // snapshot.
  event("/lol-gameflow/v1/gameflow-phase", "None");
  want.push_back(champ_select::to_json_text(ChampSelectSnapshot{}));

  // Waits for at least the wanted number; a surplus payload is caught by the exact comparison
  // below.
  ASSERT_TRUE(rec_.wait([&] { return rec_.payloads(update).size() >= want.size(); }));
  // An unrelated event afterwards proves nothing more was queued behind the last one.
  event("/lol-champ-select/v1/pickable-champion-ids", bj::array{1});
  // The close follows the pickable event on the same socket, so once its line appears the event
  // before it has been read. That event comes after None, where pickable lists are ignored.
  control("POST", "/ws/drop", bj::object{{"mode", "close"}});
  ASSERT_TRUE(rec_.wait([&] { return line_with(rec_, "ws closed by server"); }));
  EXPECT_EQ(rec_.payloads(update), want);
  EXPECT_EQ(champ_select::to_json_text(state_->get()), want.back());
}

// No phase event is sent here. The snapshot has to come from what the task reads on its own after
// connecting.
TEST_F(WsTaskTest, AnAttemptThatStartsInChampSelectPublishesAtOnce) {
  const auto draft = read_fixture("ranked_draft");
  in_champ_select(draft);
  start(fast(rec_));
  ASSERT_TRUE(rec_.wait([&] { return !rec_.payloads(update).empty(); }));
  ChampSelectSnapshot expected = hydrated(draft);
  EXPECT_EQ(rec_.payloads(update).front(), champ_select::to_json_text(expected));
}

TEST_F(WsTaskTest, AHydrationBodyWithAKeyGivenTwiceIsSkipped) {
  const auto draft = read_fixture("ranked_draft");
  in_champ_select(draft);
  // The session as the client sends it, with its local cell given a second time first.
  const std::string session = bj::serialize(draft.at("session"));
  // substr(1) drops the opening brace of the real session, so the body becomes
  // {"localPlayerCellId":99, followed by the original members, including the real
  // localPlayerCellId.
  control("POST", "/override",
          bj::object{{"path", "/lol-champ-select/v1/session"},
                     {"status", 200},
                     {"bodyText", R"({"localPlayerCellId":99,)" + session.substr(1)},
                     {"headers", bj::object{{"content-type", "application/json"}}}});
  start(fast(rec_));
  ASSERT_TRUE(rec_.wait([&] { return !rec_.payloads(update).empty(); }));

  // Built like hydrated() but without the session step: the refused body contributes nothing,
  // neither the 99 nor its other members, while the other two documents still count.
  ChampSelectSnapshot expected;
  expected.phase = "ChampSelect";
  champ_select::apply_gameflow_value(draft.at("gameflow"), expected);
  expected.pickable_champion_ids = champ_select::champion_ids(draft.at("pickable"));
  expected.retain_local_availability();
  EXPECT_EQ(rec_.payloads(update).front(), champ_select::to_json_text(expected));
}

// The server ends the connection in two ways, a close message and a plain end of the stream, and
// each must give its own text in both the line and the report.
TEST_F(WsTaskTest, EndsOfAnAttemptAreReportedAndRetried) {
  struct Case {
    const char* mode;
    const char* message;
  };
  for (const Case c : {Case{"close", "ws closed by server"}, Case{"end", "ws stream ended"}}) {
    SCOPED_TRACE(c.mode);
    // A recorder and a task per case, so front() is the first failure of this case and the delay
    // starts from 20ms again.
    Recorder rec;
    auto task = spawn_ws_task(runtime_, rec.emit(), state_, connection_of(*fake_), fast(rec));
    ASSERT_TRUE(rec.wait([&] { return subscribed(*fake_); }));
    control("POST", "/ws/drop", bj::object{{"mode", c.mode}});
    // Line and report arrive by separate calls, so both must be there before either front() is
    // read.
    ASSERT_TRUE(rec.wait([&] { return !rec.lines().empty() && !rec.ws_errors().empty(); }));
    EXPECT_EQ(rec.lines().front(), std::string("LCU WS: ") + c.message + "; retry in 20ms");
    EXPECT_EQ(rec.ws_errors().front(),
              std::make_pair(std::string("read_loop"), std::string(c.message)));
    // It comes back on its own.
    ASSERT_TRUE(rec.wait([&] {
      // Two openings are required because `subscribed` alone could still be seeing the old socket.
      auto opens = fake_->log("kind=ws-open");
      return opens && opens->size() >= 2 && subscribed(*fake_);
    }));
    task.abort();
    EXPECT_TRUE(task.handle().wait_for(10s));
    // The next case must not find this case's socket still subscribed.
    ASSERT_TRUE(rec.wait([&] { return no_clients(*fake_); }));
    // The next case counts openings from zero; a leftover entry would let its wait for two end too
    // soon.
    ASSERT_TRUE(fake_->control("DELETE", "/log"));
  }
}

// All frames go over one socket in order, so the payload for the last event, "Lobby", shows that
// the ones before it were handled and the loop survived them.
TEST_F(WsTaskTest, BadFramesAreReportedOrIgnoredAndTheLoopGoesOn) {
  start(fast(rec_));
  control("POST", "/ws/send", bj::object{{"text", "hello"}});
  // Neither the binary frame nor the ping may leave a report, which the exact count of two below
  // confirms.
  control("POST", "/ws/send", bj::object{{"binaryBase64", "AAEC"}});
  control("POST", "/ws/send", bj::object{{"ping", true}});
  // One data member too many: the frame is malformed, neither of the two is taken.
  control("POST", "/ws/send",
          bj::object{{"text", R"([8,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",)"
                              R"({"data":"Lobby","data":"ChampSelect"}])"}});
  control("POST", "/ws/send",
          bj::object{{"json", bj::array{8, "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",
                                        bj::object{{"data", 5}}}}});
  control("POST", "/ws/send",
          bj::object{{"json", bj::array{8, "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"}}});
  event("/lol-gameflow/v1/gameflow-phase", "Lobby");  // still read after all of the above
  ASSERT_TRUE(rec_.wait([&] { return !rec_.payloads(update).empty(); }));

  ChampSelectSnapshot lobby;
  lobby.phase = "Lobby";
  EXPECT_EQ(rec_.payloads(update), std::vector<std::string>{champ_select::to_json_text(lobby)});
  const auto ws_errors = rec_.ws_errors();
  // The two reports belong to "hello" and to the frame with the doubled member.
  ASSERT_EQ(ws_errors.size(), 2u);
  EXPECT_EQ(ws_errors[0].first, "parse");
  // The column counts from 1: the event name and its comma end at 51, the brace is 52, the first
  // member takes 53 to 66, and the second "data" spans 68 to 73. The reported place is the closing
  // quote of the repeated key.
  EXPECT_EQ(ws_errors[1],
            std::make_pair(std::string("parse"),
                           std::string("duplicate field `data` at line 1 column 73")));
  const std::string problem = "gameflow-phase event without string data";
  // Well-formed JSON that breaks an event rule goes to the log lines and to `errors`, not to the
  // socket reports. There are two, one for the data 5 and one for the frame without a third
  // element.
  EXPECT_EQ(rec_.lines(), (std::vector<std::string>{"[lcu_ws] " + problem, "[lcu_ws] " + problem}));
  EXPECT_EQ(rec_.errors(), (std::vector<std::pair<std::string, std::string>>{{"lcu_ws", problem},
                                                                             {"lcu_ws", problem}}));
}

// Uses a limit of 600 ms, so that a session of 800 ms counts as a long attempt.
TEST_F(WsTaskTest, AnAttemptLongerThanTheLimitStartsTheDelaysOver) {
  control("POST", "/ws/accept", bj::object{{"accept", false}});
  task_.emplace(spawn_ws_task(runtime_, rec_.emit(), state_, connection_of(*fake_),
                              fast(rec_, 20ms, 160ms, 600ms)));
  // Four refused attempts bring the delay up to the cap, without which a start over at 20ms could
  // not be told from normal growth.
  ASSERT_TRUE(rec_.wait([&] { return rec_.lines().size() >= 4; }));  // 20, 40, 80, 160 ms
  control("POST", "/ws/accept", bj::object{{"accept", true}});
  ASSERT_TRUE(rec_.wait([&] { return subscribed(*fake_); }));
  std::this_thread::sleep_for(800ms);  // a session longer than the limit
  // Refusing comes before the drop, so the next attempt fails and writes the second line this test
  // needs.
  control("POST", "/ws/accept", bj::object{{"accept", false}});
  control("POST", "/ws/drop", bj::object{{"mode", "end"}});
  // The loop stops one short of the end, so it succeeds only when a line after the ended session
  // exists; ended + 1 is read below.
  ASSERT_TRUE(rec_.wait([&] {
    auto lines = rec_.lines();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].starts_with("LCU WS: ws stream ended")) return true;
    return false;
  }));
  const auto lines = rec_.lines();
  std::size_t ended = 0;
  while (!lines[ended].starts_with("LCU WS: ws stream ended")) ++ended;
  // The long session still retries with the 160 ms already due. The delay worked out after it
  // starts over, so 20ms shows first on the following failure.
  EXPECT_TRUE(lines[ended].ends_with("; retry in 160ms")) << lines[ended];
  EXPECT_TRUE(lines[ended + 1].ends_with("; retry in 20ms")) << lines[ended + 1];
}

TEST_F(WsTaskTest, AnAbortedTaskPrintsReportsAndPublishesNothingMore) {
  start(fast(rec_));
  task_->abort();
  EXPECT_TRUE(task_->handle().wait_for(10s));
  // Counted after the task has finished, so a last line written during the abort does not count
  // against it.
  const auto lines = rec_.lines().size();
  const auto reports = rec_.ws_errors().size();
  event("/lol-gameflow/v1/gameflow-phase", "Lobby");
  control("POST", "/ws/drop", bj::object{{"mode", "close"}});
  // A second task on the same client sees the events, the aborted one does not.
  Recorder other;
  auto second = spawn_ws_task(runtime_, other.emit(), state_, connection_of(*fake_), fast(other));
  ASSERT_TRUE(other.wait([&] { return subscribed(*fake_); }));
  event("/lol-gameflow/v1/gameflow-phase", "Matchmaking");
  ASSERT_TRUE(other.wait([&] { return !other.payloads(update).empty(); }));
  second.abort();
  EXPECT_TRUE(second.handle().wait_for(10s));
  EXPECT_EQ(rec_.lines().size(), lines);
  EXPECT_EQ(rec_.ws_errors().size(), reports);
  // The client was idle in phase None until the abort, so not a single payload is expected, not
  // merely no new one.
  EXPECT_TRUE(rec_.events().empty());
}

}  // namespace
}  // namespace pravik::lcu_ws
