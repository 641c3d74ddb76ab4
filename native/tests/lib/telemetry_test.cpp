#include "lib/telemetry.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

namespace tl = pravik::telemetry;
namespace bj = boost::json;

namespace {

// Records what it was asked to send; while `hold` is set every send stalls like a host that never
// answers.
class RecordingClient : public tl::AnalyticsClient {
 public:
  pravik::Result<void> capture(const tl::Event& e) override {
    std::unique_lock lock(mutex_);
    sent_.push_back(e);
    changed_.notify_all();
    changed_.wait(lock, [&] { return !hold_; });
    return {};
  }
  void hold(bool h) {
    std::lock_guard lock(mutex_);
    hold_ = h;
    changed_.notify_all();
  }
  std::vector<tl::Event> wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return sent_.size() >= n; });
    return sent_;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return sent_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<tl::Event> sent_;
  bool hold_ = false;
};

bj::value exception_of(const tl::Event& e) {
  return e.properties.at("$exception_list").at(0);
}

}  // namespace

TEST(Telemetry, NothingIsBuiltWithoutInstallIdOrWhileOff) {
  auto client = std::make_shared<RecordingClient>();
  auto t = tl::Telemetry::start(client);
  EXPECT_FALSE(t->build_event("$exception", bj::object{}));
  t->set_install_id("id-1");
  EXPECT_TRUE(t->build_event("$exception", bj::object{}));
  t->set_install_id("");
  EXPECT_FALSE(t->build_event("$exception", bj::object{}));
  t->set_install_id("id-2");
  t->set_enabled(false);
  EXPECT_FALSE(t->build_event("$exception", bj::object{}));
  t->set_enabled(true);
  auto e = t->build_event("$exception", bj::object{});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->distinct_id, "id-2");
}

TEST(Telemetry, FixedPropertiesWinOverCallerProperties) {
  auto t = tl::Telemetry::start(std::make_shared<RecordingClient>());
  t->set_install_id("id");
  auto e = t->build_event("x", bj::object{{"os", "plan9"},
                                          {"app_version", "9"},
                                          {"source", "me"},
                                          {"os_arch", "pdp11"},
                                          {"mine", 1}});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties.at("os"), "linux");
  EXPECT_EQ(e->properties.at("app_version"), "0.3.0");
  EXPECT_EQ(e->properties.at("source"), bj::value(bj::string_view(tl::source_tag)));
  EXPECT_NE(e->properties.at("os_arch"), "pdp11");
  EXPECT_EQ(e->properties.at("mine"), 1);
  // Properties that are not an object are dropped.
  auto plain = t->build_event("x", bj::value("text"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->properties.size(), 4u);
}

TEST(Telemetry, ExceptionProps) {
  auto p = tl::exception_props("dragon", "boom", true,
                               bj::object{{"scope", "dragon"}, {"$exception_list", 1}});
  EXPECT_EQ(bj::serialize(p),
            R"({"scope":"dragon","$exception_list":[{"type":"dragon","value":"boom",)"
            R"("mechanism":{"handled":true,"synthetic":false}}]})");
}

TEST(Telemetry, BurstAgainstStalledHostNeverBlocksAndIsBounded) {
  auto client = std::make_shared<RecordingClient>();
  client->hold(true);
  auto t = tl::Telemetry::start(client);
  t->set_install_id("id");
  t->capture("$exception", bj::object{{"i", 0}});
  client->wait_for(1);  // the sender took the first and stalls on it
  for (int i = 1; i < 200; ++i) t->capture("$exception", bj::object{{"i", i}});
  client->hold(false);
  auto sent = client->wait_for(129);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(client->count(), 129u);
  // Sent in the order queued.
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].properties.at("i"), static_cast<std::int64_t>(i));
  }
}

TEST(Telemetry, BlockingCaptureWaitsAtMostItsLimit) {
  auto client = std::make_shared<RecordingClient>();
  client->hold(true);
  auto t = tl::Telemetry::start(client);
  t->set_install_id("id");
  auto e = t->build_event("$exception", bj::object{});
  ASSERT_TRUE(e);
  t->capture_blocking(*e, std::chrono::milliseconds(50));  // returns although the send stalls
  EXPECT_EQ(client->wait_for(1).size(), 1u);
  client->hold(false);
}

// A thread that cannot start is fatal: the text, then the status of a fatal start-up fault.
TEST(TelemetryDeathTest, AThreadThatCannotStartEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const tl::SpawnThread refuse = [](std::function<void()>) -> pravik::Result<void> {
    return pravik::fail("Resource temporarily unavailable");
  };
  EXPECT_EXIT(tl::Telemetry::start(std::make_shared<RecordingClient>(), refuse),
              testing::ExitedWithCode(101),
              "^failed to spawn thread: Resource temporarily unavailable\n$");

  // The sender starts; the crash path's send thread does not.
  EXPECT_EXIT(
      {
        int spawned = 0;
        const tl::SpawnThread second_fails = [&](std::function<void()> body) {
          return spawned++ == 0 ? tl::spawn_detached(std::move(body)) : refuse(std::move(body));
        };
        auto t = tl::Telemetry::start(std::make_shared<RecordingClient>(), second_fails);
        t->set_install_id("id");
        auto e = t->build_event("$exception", bj::object{});
        if (e) t->capture_blocking(*e, std::chrono::seconds(1));
        std::fprintf(stderr, "the crash path went on\n");
        std::exit(0);
      },
      testing::ExitedWithCode(101), "^failed to spawn thread: Resource temporarily unavailable\n$");
}

// The process-wide reports, through the one slot. Runs last in this binary since the slot is set
// once.
TEST(TelemetrySlot, ReportsAndTheirFilters) {
  auto client = std::make_shared<RecordingClient>();
  tl::report_err("before", "install");  // slot unset: nothing happens
  tl::install(tl::Telemetry::start(client));
  tl::report_err("dragon", "no id yet");
  tl::set_install_id("id");
  tl::report_err("dragon", "disk full");
  tl::report_ws_err("read_loop", "ws closed by server");
  tl::report_ws_err("read_loop", "ws stream ended");
  tl::report_ws_err("read_loop", "ws stream ended.");
  tl::report_lcu_err("lcu_get_platform_id", "LCU not connected", false);
  tl::report_lcu_err("lcu_get_platform_id", "LCU GET /x → 500 Internal Server Error", true);
  auto sent = client->wait_for(3);
  ASSERT_EQ(sent.size(), 3u);

  EXPECT_EQ(exception_of(sent[0]).at("type"), "dragon");
  EXPECT_EQ(exception_of(sent[0]).at("value"), "disk full");
  EXPECT_EQ(sent[0].properties.at("scope"), "dragon");

  EXPECT_EQ(exception_of(sent[1]).at("type"), "lcu_ws.read_loop");
  EXPECT_EQ(exception_of(sent[1]).at("value"), "ws stream ended.");
  EXPECT_EQ(sent[1].properties.at("scope"), "lcu_ws");
  EXPECT_EQ(sent[1].properties.at("stage"), "read_loop");

  EXPECT_EQ(sent[2].properties.at("lcu_connected"), true);
  EXPECT_EQ(sent[2].properties.at("scope"), "lcu_get_platform_id");
  for (const auto& e : sent) EXPECT_EQ(e.name, "$exception");
}
