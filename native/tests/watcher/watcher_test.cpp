// The watcher's passes against the fake League Client: detection, the WebSocket task it starts,
// the client going away and coming back on a new port and token. Only the fakes of this test
// are visible to its process reader, so other League clients on the machine do not matter.
#include "lib/watcher.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "commands/lcu/lcu_client.hpp"
#include "recorder.hpp"
#include "support/fake_process.hpp"

namespace pravik {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeProcess;
using test::Recorder;

// A fixed folder rather than a TempDir, so the certificates made for one fake are there for later
// ones to reuse.
fs::path pki_dir() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "watcher_test_pki";
}

// The real /proc reader, limited to the processes a test allows.
class AllowedProcesses final : public lcu::ProcessReader {
 public:
  // The set is shared with the fixture, so a pid that start_league adds later is visible to a
  // watcher already built.
  explicit AllowedProcesses(std::shared_ptr<std::set<int>> allowed)
      : allowed_(std::move(allowed)) {}
  std::vector<int> list() override {
    std::vector<int> out;
    for (int pid : inner_.list())
      if (allowed_->contains(pid)) out.push_back(pid);
    return out;
  }
  bool read(int pid, lcu::ProcessInfo& into) override { return inner_.read(pid, into); }

 private:
  lcu::ProcFsReader inner_;
  std::shared_ptr<std::set<int>> allowed_;
};

// True once some client holds exactly three subscriptions; with one or two it is still on the way.
// A failed request reads as false, so the function can be polled until the socket is up.
bool subscribed(FakeProcess& fake) {
  auto ws = fake.control("GET", "/ws");
  if (!ws || !ws->is_object()) return false;
  for (const auto& c : ws->at("clients").as_array())
    if (c.at("subscriptions").as_array().size() == 3) return true;
  return false;
}

class WatcherTest : public ::testing::Test {
 protected:
  // Returns null when the start fails, with the failure recorded by EXPECT, because ASSERT needs a
  // function returning void; callers assert on the result. The root is installed and the pid
  // allowed before the fake is handed over, so the next pass can find it.
  std::unique_ptr<FakeProcess> start_league(std::vector<std::string> args = {}) {
    auto fake =
        FakeProcess::start({.kind = "league", .pki_dir = pki_dir(), .args = std::move(args)});
    EXPECT_TRUE(fake.has_value()) << (fake ? "" : fake.error());
    if (!fake) return nullptr;
    auto root = (*fake)->read_file("lcuCaFile");
    EXPECT_TRUE(root);
    if (root) lcu::install_root_cert(*root);
    allowed_->insert(static_cast<int>((*fake)->info().at("pid").to_number<int>()));
    return std::move(*fake);
  }

  // Hands the watcher the fixture's own state objects, so the tests see through lcu_, tasks_ and
  // champ_ what a pass has changed.
  WatcherShared shared() {
    return {.lcu = lcu_,
            .tasks = tasks_,
            .champ_select = champ_,
            .emit = rec_.emit(),
            .runtime = &runtime_};
  }

  WatcherOptions options() {
    WatcherOptions o;
    o.reader = std::make_unique<AllowedProcesses>(allowed_);
    // Short retry delays, from 20 ms to at most 160 ms, let the task connect soon after a socket
    // that opens late.
    o.ws = {.delays = {.initial = 20ms, .max = 160ms},
            .handshake_timeout = 5s,
            .diagnostics = rec_.diagnostics()};
    o.info_line = rec_.info_sink();
    return o;
  }

  void TearDown() override {
    // The task works with the fixture's state and reports to rec_, so it has to be over before the
    // members are destroyed. Some tests end with a client still connected and leave a task here.
    if (auto task = tasks_->take()) {
      task->abort();
      EXPECT_TRUE(task->handle().wait_for(10s));
    }
  }

  std::vector<std::string> statuses() { return rec_.payloads("lcu-status"); }

  net::Runtime runtime_;
  Recorder rec_;
  std::shared_ptr<std::set<int>> allowed_ = std::make_shared<std::set<int>>();
  std::shared_ptr<lcu::LcuState> lcu_ = std::make_shared<lcu::LcuState>();
  std::shared_ptr<lcu_ws::WsTaskState> tasks_ = std::make_shared<lcu_ws::WsTaskState>();
  std::shared_ptr<champ_select::ChampSelectState> champ_ =
      std::make_shared<champ_select::ChampSelectState>();
};

const std::string idle = champ_select::to_json_text(champ_select::ChampSelectSnapshot{});

TEST_F(WatcherTest, FollowsAClientThroughChampSelectUntilItGoesAway) {
  LcuWatcher watcher(shared(), options());
  watcher.pass();  // nothing runs yet
  EXPECT_EQ(statuses(), std::vector<std::string>{"false"});
  EXPECT_TRUE(rec_.info().empty());
  EXPECT_FALSE(lcu_->connected());

  auto fake = start_league({"--ws-delay-ms", "1500"});
  ASSERT_TRUE(fake);
  watcher.pass();
  EXPECT_EQ(rec_.info(),
            std::vector<std::string>{"LCU detected \u2014 port: " + std::to_string(fake->port())});
  EXPECT_EQ(statuses(), (std::vector<std::string>{"false", "true"}));
  EXPECT_EQ(lcu_->connection(), (lcu::LcuConnection{fake->port(), fake->text("token")}));
  EXPECT_TRUE(tasks_->has_task());

  // The socket opens late; the task gets there by itself.
  ASSERT_TRUE(rec_.wait([&] { return subscribed(*fake); }));
  ASSERT_TRUE(fake->control(
      "POST", "/state",
      bj::object{{"phase", "ChampSelect"}, {"session", bj::object{{"localPlayerCellId", 3}}}}));
  ASSERT_TRUE(rec_.wait([&] { return !rec_.payloads("champ-select:update").empty(); }));
  EXPECT_EQ(champ_->get().phase, "ChampSelect");

  watcher.pass();  // still there: no line, true again
  EXPECT_EQ(rec_.info().size(), 1u);
  EXPECT_EQ(statuses().back(), "true");

  const auto updates_before = rec_.payloads("champ-select:update").size();
  ASSERT_TRUE(fake->control("POST", "/exit"));
  // Destroying the fake waits for its process to end. Its pid stays in allowed_, so the watcher
  // loses the client because the process is missing, not because the filter hides it.
  fake.reset();
  watcher.pass();
  EXPECT_EQ(rec_.info().back(), "LCU disconnected");
  EXPECT_FALSE(lcu_->connected());
  EXPECT_FALSE(tasks_->has_task());
  EXPECT_EQ(champ_select::to_json_text(champ_->get()), idle);
  auto events = rec_.events();
  ASSERT_GE(events.size(), 2u);
  // Order matters here: the idle snapshot goes out before the status, so the page has dropped the
  // old champion select when it hears of the disconnect.
  EXPECT_EQ(events[events.size() - 2], (test::Sent{"champ-select:update", idle}));
  EXPECT_EQ(events.back(), (test::Sent{"lcu-status", "false"}));
  EXPECT_EQ(rec_.payloads("champ-select:update").size(), updates_before + 1);

  // A further pass repeats the status but not the line: the two lines are the detection and the
  // disconnect.
  watcher.pass();
  EXPECT_EQ(rec_.info().size(), 2u);
  EXPECT_EQ(statuses().back(), "false");
}

TEST_F(WatcherTest, ARestartOnANewPortAndTokenReplacesTheTask) {
  LcuWatcher watcher(shared(), options());
  auto first = start_league({"--token", "firsttoken0"});
  ASSERT_TRUE(first);
  watcher.pass();
  ASSERT_TRUE(rec_.wait([&] { return subscribed(*first); }));

  // Started while the first still runs, so the two cannot be given the same port. The first is
  // gone before the next pass, which therefore sees one client replaced by another with no gap
  // between.
  auto second = start_league({"--token", "secondtoken1"});
  ASSERT_TRUE(second);
  ASSERT_NE(first->port(), second->port());
  ASSERT_TRUE(first->control("POST", "/exit"));
  first.reset();
  const auto updates_before = rec_.payloads("champ-select:update").size();
  watcher.pass();
  EXPECT_EQ(rec_.info().back(), "LCU restarted \u2014 port: " + std::to_string(second->port()));
  EXPECT_EQ(lcu_->connection(), (lcu::LcuConnection{second->port(), "secondtoken1"}));
  EXPECT_EQ(statuses().back(), "true");
  EXPECT_EQ(rec_.payloads("champ-select:update").size(),
            updates_before);  // idle already

  ASSERT_TRUE(rec_.wait([&] { return subscribed(*second); }));
  ASSERT_TRUE(second->control("POST", "/state", bj::object{{"phase", "Lobby"}}));
  ASSERT_TRUE(rec_.wait([&] { return champ_->get().phase == "Lobby"; }));
}

// The page last saw the old client's champion select; the new client shows none, so without the
// idle snapshot from the watcher it would keep showing it.
TEST_F(WatcherTest, ARestartDuringChampSelectLeavesTheIdleSnapshotPublished) {
  LcuWatcher watcher(shared(), options());
  auto first = start_league({"--token", "firsttoken0"});
  ASSERT_TRUE(first);
  watcher.pass();
  ASSERT_TRUE(rec_.wait([&] { return subscribed(*first); }));
  ASSERT_TRUE(first->control(
      "POST", "/state",
      bj::object{{"phase", "ChampSelect"}, {"session", bj::object{{"localPlayerCellId", 3}}}}));
  // The test needs the old client's champion select in place before the switch; otherwise the
  // state would be idle already and no snapshot would be due.
  ASSERT_TRUE(rec_.wait([&] { return champ_->get().phase == "ChampSelect"; }));

  auto second = start_league({"--token", "secondtoken1"});
  ASSERT_TRUE(second);
  ASSERT_TRUE(first->control("POST", "/exit"));
  first.reset();
  const auto updates_before = rec_.payloads("champ-select:update").size();
  watcher.pass();
  EXPECT_EQ(rec_.info().back(), "LCU restarted \u2014 port: " + std::to_string(second->port()));
  EXPECT_EQ(champ_select::to_json_text(champ_->get()), idle);
  auto events = rec_.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], (test::Sent{"champ-select:update", idle}));
  EXPECT_EQ(events.back(), (test::Sent{"lcu-status", "true"}));
  EXPECT_EQ(rec_.payloads("champ-select:update").size(), updates_before + 1);

  // What follows comes from the new client alone.
  ASSERT_TRUE(rec_.wait([&] { return subscribed(*second); }));
  ASSERT_TRUE(second->control("POST", "/state", bj::object{{"phase", "Lobby"}}));
  ASSERT_TRUE(rec_.wait([&] { return champ_->get().phase == "Lobby"; }));
  const auto updates = rec_.payloads("champ-select:update");
  // Index updates_before is the first update after the restart, the idle snapshot; the ones behind
  // it come from the new client. With 1 update before, the loop starts at index 1, the second
  // entry.
  for (std::size_t i = updates_before; i < updates.size(); ++i) {
    EXPECT_EQ(updates[i].find("ChampSelect"), std::string::npos) << updates[i];
  }
}

TEST_F(WatcherTest, TheThreadBodyPassesUntilStopped) {
  std::stop_source stop;
  WatcherOptions o = options();
  o.interval = 20ms;
  // The options own their reader through a unique_ptr, so they are moved into the lambda, and
  // mutable lets them be moved on into watch_lcu. The captured references stay valid because the
  // thread is joined before the test returns.
  std::thread thread(
      [&, o = std::move(o)]() mutable { watch_lcu(shared(), std::move(o), stop.get_token()); });
  // With one status per pass, three statuses mean at least three passes, about 20 ms apart.
  ASSERT_TRUE(rec_.wait([&] { return statuses().size() >= 3; }));
  stop.request_stop();
  thread.join();
  // No pid was allowed, so the passes find no client and log nothing.
  EXPECT_TRUE(rec_.info().empty());
}

}  // namespace
}  // namespace pravik
