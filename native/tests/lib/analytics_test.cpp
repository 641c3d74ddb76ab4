// The native error reports against the fake analytics host, over verified TLS.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lib/analytics_client.hpp"
#include "lib/telemetry.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"
#include "support/fake_process.hpp"
#include "support/temp_dir.hpp"

namespace bj = boost::json;
namespace tl = pravik::telemetry;

namespace {

// "phc_" plus 44 letters gives a 48-character key. The fake host is started with it and the client
// sends it, so both sides have to use this one constant.
const std::string project_key = "phc_" + std::string(44, 'T');

// One fake host and one certificate folder serve the whole suite, while the run time and the
// sender threads belong to a single test.
class Analytics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki = new pravik::test::TempDir;
    auto fake = pravik::test::FakeProcess::start(
        {.kind = "analytics", .pki_dir = pki->path(), .args = {"--project-key", project_key}});
    if (!fake) throw std::runtime_error(fake.error());
    // The raw static pointer takes ownership here, and TearDownTestSuite deletes it.
    host = fake.value().release();
    // The client finds the test authority the way it finds the system store.
    setenv("SSL_CERT_FILE", host->text("caFile").c_str(), 1);
  }
  static void TearDownTestSuite() {
    // The host goes first because it was started on the folder that pki owns.
    delete host;
    delete pki;
  }
  // The host outlives a single test, so events of the previous one would otherwise be counted in
  // this one.
  void SetUp() override { host->call("DELETE", "/events"); }
  // The sender may still be inside a request on the run time when a test ends; it finishes
  // before the run time goes.
  void TearDown() override {
    // A std::thread destroyed while still joinable ends the process, so the threads are joined
    // before the fixture's members go.
    for (auto& sender : senders) sender.join();
  }

  // Wires a telemetry sender to the fake host. The second argument to Telemetry::start replaces
  // the way it starts its thread, so that the thread lands in senders and TearDown can join it.
  std::shared_ptr<tl::Telemetry> start(pravik::AnalyticsTimeouts timeouts = {}) {
    auto http = pravik::net::HttpClient::create();
    EXPECT_TRUE(http.has_value());
    auto client =
        pravik::make_analytics_client(host->text("origin"), project_key, *http, runtime, timeouts);
    EXPECT_TRUE(client.has_value()) << client.error();
    return tl::Telemetry::start(*client,
                                [this](std::function<void()> body) -> pravik::Result<void> {
                                  senders.emplace_back(std::move(body));
                                  return {};
                                });
  }

  // Asks up to 100 times, 100 ms apart, so it gives up after roughly ten seconds. It then returns
  // whatever arrived last, even fewer than n, so the caller has to check the size.
  bj::array wait_for_events(std::size_t n) {
    bj::array got;
    for (int i = 0; i < 100; ++i) {
      got = events();
      if (got.size() >= n) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return got;
  }

  // %24 is the percent-encoded dollar sign, so the filter reads event=$exception.
  static bj::array events() { return host->call("GET", "/events?event=%24exception").as_array(); }

  static inline pravik::test::TempDir* pki = nullptr;
  static inline pravik::test::FakeProcess* host = nullptr;
  // Declared before senders, so it is destroyed after them.
  pravik::net::Runtime runtime;
  std::vector<std::thread> senders;
};

}  // namespace

TEST_F(Analytics, NothingIsSentBeforeAnInstallIdOrAfterAnEmptyOne) {
  auto t = start();
  t->capture("$exception", tl::exception_props("dragon", "before", true, bj::object{}));
  t->set_install_id("install-a");
  t->capture("$exception", tl::exception_props("dragon", "during", true, bj::object{}));
  t->set_install_id("");
  t->capture("$exception", tl::exception_props("dragon", "after", true, bj::object{}));
  t->set_install_id("install-b");
  t->capture("$exception", tl::exception_props("dragon", "marker", true, bj::object{}));
  auto got = wait_for_events(2);
  // Two events are expected; the extra pause gives a wrongly sent third one time to show up before
  // the exact count.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  got = events();
  ASSERT_EQ(got.size(), 2u) << bj::serialize(got);
  EXPECT_EQ(got[0].at("distinct_id"), "install-a");
  EXPECT_EQ(got[1].at("distinct_id"), "install-b");
}

TEST_F(Analytics, OneEventCarriesTheExceptionProperties) {
  auto t = start();
  t->set_install_id("install-c");
  t->capture("$exception",
             tl::exception_props("lolalytics_get_tierlist", "stats answered 500", true,
                                 bj::object{{"scope", "lolalytics_get_tierlist"}}));
  auto got = wait_for_events(1);
  // ASSERT stops the test here, since indexing got[0] needs an element.
  ASSERT_EQ(got.size(), 1u);
  const auto& props = got[0].at("properties");
  EXPECT_EQ(props.at("scope"), "lolalytics_get_tierlist");
  EXPECT_EQ(props.at("source"), "desktop.native");
  EXPECT_EQ(props.at("app_version"), "0.3.0");
  EXPECT_EQ(props.at("os"), "linux");
  const auto& entry = props.at("$exception_list").at(0);
  EXPECT_EQ(entry.at("type"), "lolalytics_get_tierlist");
  EXPECT_EQ(entry.at("value"), "stats answered 500");
  EXPECT_EQ(entry.at("mechanism").at("handled"), true);
  EXPECT_EQ(entry.at("mechanism").at("synthetic"), false);
}

TEST_F(Analytics, StalledHostNeitherBlocksReportersNorFillsMemory) {
  // The first post hangs until the client's time-out; the burst meanwhile fills the queue.
  host->call("POST", "/override", bj::parse(R"({"path":"/capture/","action":"hang","times":1})"));
  auto t = start({std::chrono::milliseconds(2000), std::chrono::milliseconds(1500)});
  t->set_install_id("install-d");
  // The index becomes the event's value, so the 200 reports differ from one another.
  for (int i = 0; i < 200; ++i) {
    t->capture("$exception", tl::exception_props("burst", std::to_string(i), true, bj::object{}));
  }
  auto got = wait_for_events(128);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  got = events();
  host->call("DELETE", "/override");
  EXPECT_GE(got.size(), 1u);
  // Of 200 reports at most 129 may arrive, so at least 71 must have been dropped rather than kept
  // in memory.
  EXPECT_LE(got.size(), 129u);
}
