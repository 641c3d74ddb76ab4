// The native error reports against the fake analytics host, over verified TLS.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include "lib/analytics_client.hpp"
#include "lib/telemetry.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace bj = boost::json;
namespace tl = pravik::telemetry;

namespace {

std::string run_command(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The fake analytics host, started for this test binary and stopped with it.
class AnalyticsHost {
 public:
  AnalyticsHost() {
    fake_ = std::getenv("PRAVIK_FAKE");
    std::string ready_file = std::string(std::getenv("TMPDIR")) + "/analytics-ready.json";
    std::remove(ready_file.c_str());
    // The fake ends with this process (parent check) or after two minutes at the latest.
    run_command("'" + std::string(std::getenv("PRAVIK_NODE")) + "' '" + fake_ +
                "' analytics --quiet --max-seconds 120 --project-key " + key + " --parent-pid " +
                std::to_string(getpid()) + " --ready-file '" + ready_file + "' > /dev/null &");
    for (int i = 0; i < 300 && info_.is_null(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string text = run_command("cat '" + ready_file + "' 2>/dev/null");
      if (!text.empty()) info_ = bj::parse(text);
    }
    if (info_.is_null()) throw std::runtime_error("the fake analytics host did not start");
    setenv("SSL_CERT_FILE", std::string(info_.at("caFile").as_string()).c_str(), 1);
  }
  ~AnalyticsHost() { ctl("POST", "/shutdown"); }

  std::string origin() const { return std::string(info_.at("origin").as_string()); }
  bj::value ctl(const std::string& method, const std::string& path, const std::string& body = "") {
    std::string cmd = "'" + std::string(std::getenv("PRAVIK_NODE")) + "' '" + fake_ + "' ctl '" +
                      std::string(info_.at("control").as_string()) + "' " + method + " '" + path +
                      "'" + (body.empty() ? "" : " '" + body + "'");
    std::string out = run_command(cmd);
    return out.empty() ? bj::value() : bj::parse(out);
  }
  bj::array events() { return ctl("GET", "/events?event=%24exception").as_array(); }

  static inline const std::string key = "phc_" + std::string(44, 'T');

 private:
  std::string fake_;
  bj::value info_;
};

class Analytics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host = new AnalyticsHost(); }
  static void TearDownTestSuite() { delete host; }
  void SetUp() override { host->ctl("DELETE", "/events"); }

  std::shared_ptr<tl::Telemetry> start(pravik::AnalyticsTimeouts timeouts = {}) {
    auto http = pravik::net::HttpClient::create();
    EXPECT_TRUE(http.has_value());
    auto client =
        pravik::make_analytics_client(host->origin(), AnalyticsHost::key, *http, runtime, timeouts);
    EXPECT_TRUE(client.has_value()) << client.error();
    return tl::Telemetry::start(*client);
  }

  bj::array wait_for_events(std::size_t n) {
    bj::array got;
    for (int i = 0; i < 100; ++i) {
      got = host->events();
      if (got.size() >= n) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return got;
  }

  static inline AnalyticsHost* host = nullptr;
  pravik::net::Runtime runtime;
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
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  got = host->events();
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
  host->ctl("POST", "/override", R"({"path":"/capture/","action":"hang","times":1})");
  auto t = start({std::chrono::milliseconds(2000), std::chrono::milliseconds(1500)});
  t->set_install_id("install-d");
  for (int i = 0; i < 200; ++i) {
    t->capture("$exception", tl::exception_props("burst", std::to_string(i), true, bj::object{}));
  }
  auto got = wait_for_events(128);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  got = host->events();
  host->ctl("DELETE", "/override");
  EXPECT_GE(got.size(), 1u);
  EXPECT_LE(got.size(), 129u);
}
