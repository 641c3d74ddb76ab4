#pragma once
// What the game-data tests share: one fake of the static-data hosts for the whole run (reset
// before each test), a client trusting its certificate authority, the run time, telemetry
// reports collected in memory, and a fresh cache root per test.
#include <gtest/gtest.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "commands/dragon/static_data.hpp"
#include "commands/dragon/version.hpp"
#include "lib/telemetry.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"
#include "support/fake_process.hpp"
#include "support/temp_dir.hpp"

namespace pravik::dragon::test {

namespace bj = boost::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keeps every report; `take` returns those sent since the last take, in order. A marker report
// sent last and waited for shows that nothing queued before it is still on its way.
class Reports : public telemetry::AnalyticsClient {
 public:
  Result<void> capture(const telemetry::Event& event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
    return {};
  }

  std::vector<telemetry::Event> take() {
    const std::string marker = "marker-" + std::to_string(++markers_);
    telemetry::report_err("test-marker", marker);
    std::unique_lock lock(mutex_);
    const auto is_marker = [&](const telemetry::Event& e) {
      return e.properties.at("scope") == "test-marker" &&
             e.properties.at("$exception_list").at(0).at("value") == bj::value(marker.c_str());
    };
    changed_.wait_for(lock, 20s,
                      [&] { return std::any_of(events_.begin(), events_.end(), is_marker); });
    std::vector<telemetry::Event> out;
    for (auto& e : events_) {
      if (is_marker(e)) break;
      out.push_back(std::move(e));
    }
    events_.clear();
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<telemetry::Event> events_;
  int markers_ = 0;
};

// One report: its scope and its text.
struct Report {
  std::string scope;
  std::string message;
  bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << r.scope << ": " << r.message;
}

// Holds each of the first `holds` stores of cache content that reach their rename (the state's
// store hook, on the pool) until the test lets it go; every later store passes.
class StoreGate {
 public:
  void install(DragonStateWrapper& state, int holds = 1) {
    holds_ = holds;
    state.store_hooks().before_rename = [this]() -> Result<void> {
      std::unique_lock lock(mutex_);
      if (arrived_ >= holds_) return {};
      const int me = ++arrived_;
      changed_.notify_all();
      changed_.wait_for(lock, 60s, [&] { return released_ >= me; });
      return {};
    };
  }
  // Whether the n-th held store (from 1) has arrived.
  bool entered(int n = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return arrived_ >= n; });
  }
  // Lets the held store that arrived first among those still held go on.
  void open() {
    std::lock_guard lock(mutex_);
    ++released_;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int holds_ = 0;
  int arrived_ = 0;
  int released_ = 0;
};

// Waits for every task, all within one bound; true when all finished.
inline bool finish_all(const std::vector<net::TaskHandle>& tasks,
                       std::chrono::steady_clock::duration bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  for (const auto& t : tasks) {
    const auto left = until - std::chrono::steady_clock::now();
    if (!t.wait_for(std::max<std::chrono::steady_clock::duration>(left, 0s))) return false;
  }
  return true;
}

// A version change (dd_check_update, which must find the CDN's version new) or a clearing of the
// cache.
inline boost::asio::awaitable<void> change_cache(DragonStateWrapper& state, net::Runtime& runtime,
                                                 bool new_version,
                                                 std::shared_ptr<Result<void>> out) {
  if (!new_version) {
    *out = co_await inner_dd_clear_cache(state, runtime);
    co_return;
  }
  auto changed = co_await inner_dd_check_update(state, runtime);
  if (!changed) {
    *out = std::move(changed).take_error();
  } else if (!*changed) {
    *out = fail("the version did not change");
  } else {
    *out = Result<void>{};
  }
}

class GameDataTest : public ::testing::Test {
 protected:
  struct Services {
    std::unique_ptr<pravik::test::FakeProcess> fake;
    std::optional<net::HttpClient> client;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    net::Runtime runtime;
    std::string error;
  };

  static void start(Services& s) {
    const char* tmp = std::getenv("TMPDIR");
    auto fake = pravik::test::FakeProcess::start(
        {.kind = "static", .pki_dir = fs::path(tmp ? tmp : "/tmp") / "dragon_test_pki"});
    if (!fake) {
      s.error = fake.error();
      return;
    }
    s.fake = std::move(*fake);
    auto ca = s.fake->read_file("caFile");
    if (!ca) {
      s.error = ca.error();
      return;
    }
    auto client = net::HttpClient::create({.root_ca_pem = *ca});
    if (!client) {
      s.error = client.error();
      return;
    }
    s.client = std::move(*client);
    const auto& origins = s.fake->info().at("origins");
    ::setenv("PRAVIK_DDRAGON_ORIGIN", origins.at("ddragon").as_string().c_str(), 1);
    ::setenv("PRAVIK_CDRAGON_ORIGIN", origins.at("cdragon").as_string().c_str(), 1);
    ::setenv("PRAVIK_DOCS_ORIGIN", origins.at("docs").as_string().c_str(), 1);
  }

  // Made on first use and gone before the process ends: the run time's threads must stop while
  // the TLS library can still free what it keeps for each of them.
  static std::unique_ptr<Services>& services_slot() {
    static std::unique_ptr<Services> slot;
    return slot;
  }
  static Services& services() {
    auto& slot = services_slot();
    if (!slot) {
      slot = std::make_unique<Services>();
      start(*slot);
    }
    return *slot;
  }

 public:
  class Teardown : public ::testing::Environment {
   public:
    void TearDown() override { services_slot().reset(); }
  };

 protected:
  static void SetUpTestSuite() {
    static bool installed = false;
    if (!installed) {
      telemetry::install(telemetry::Telemetry::start(services().reports));
      telemetry::set_enabled(true);
      telemetry::set_install_id("dragon-test");
      installed = true;
    }
  }

  void SetUp() override {
    ASSERT_TRUE(services().error.empty()) << services().error;
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    ASSERT_TRUE(fake().control("POST", "/versions", bj::object{{"versions", default_versions()}}));
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    (void)services().reports->take();
    fs::create_directories(root_);
  }

  static bj::array default_versions() {
    return {"14.23.1", "14.22.1", "14.21.1", "14.20.1", "lolpatch_7.20", "0.151.2"};
  }

  static pravik::test::FakeProcess& fake() { return *services().fake; }
  static net::Runtime& runtime() { return services().runtime; }
  static net::HttpClient client() { return *services().client; }

  template <class T>
  static T run(boost::asio::awaitable<T> task) {
    return runtime().block_on(std::move(task));
  }

  // The same, with what the run printed on standard output (or standard error) in `printed`.
  enum class Stream { out, err };
  template <class T>
  static T run(boost::asio::awaitable<T> task, std::string& printed, Stream stream = Stream::out) {
    if (stream == Stream::out) {
      ::testing::internal::CaptureStdout();
    } else {
      ::testing::internal::CaptureStderr();
    }
    std::optional<T> result;
    try {
      result.emplace(runtime().block_on(std::move(task)));
    } catch (...) {
      printed = stream == Stream::out ? ::testing::internal::GetCapturedStdout()
                                      : ::testing::internal::GetCapturedStderr();
      throw;
    }
    printed = stream == Stream::out ? ::testing::internal::GetCapturedStdout()
                                    : ::testing::internal::GetCapturedStderr();
    return std::move(*result);
  }

  // A state as the setup hook builds it; `checked_ago` sets the time of a version check.
  std::unique_ptr<DragonStateWrapper> make_state(
      std::optional<std::string> version = std::nullopt,
      std::optional<std::chrono::steady_clock::duration> checked_ago = std::nullopt) {
    auto state = std::make_unique<DragonStateWrapper>(root_, std::move(version), client());
    if (checked_ago) {
      const auto when = std::chrono::steady_clock::now() - *checked_ago;
      state->with_inner([&](DragonState& s) { s.version_check_time = when; });
    }
    return state;
  }

  static std::optional<std::string> memory_version(DragonStateWrapper& state) {
    return state.with_inner([](const DragonState& s) { return s.version; });
  }
  static bool checked(DragonStateWrapper& state) {
    return state.with_inner([](const DragonState& s) { return s.version_check_time.has_value(); });
  }

  // The CDN's list as at start and a cache that holds only its version.
  void reset_cache() {
    set_versions(default_versions());
    fs::remove_all(root_);
    write(version_file(root_), "14.23.1");
  }

  // Runs a version change (the CDN's list moved to 14.24.1 first) or a clearing of the cache
  // while the gate holds a store, then lets the store go; true when the change ran to its end
  // while the store was still held.
  static bool change_while_held(DragonStateWrapper& state, StoreGate& gate, bool new_version) {
    if (new_version) set_versions({"14.24.1", "14.23.1"});
    auto changed = std::make_shared<Result<void>>(fail("not run"));
    auto task = runtime().spawn(change_cache(state, runtime(), new_version, changed));
    const bool ended_while_held = task.wait_for(10s);
    gate.open();
    EXPECT_TRUE(task.wait_for(60s));
    EXPECT_TRUE(*changed) << (*changed ? "" : changed->error());
    return ended_while_held;
  }

  // Scripted answer of the fake for one path (see tests/fakes/README.md, POST /override).
  static void override_path(std::string_view path, bj::object answer) {
    answer["path"] = path;
    ASSERT_TRUE(fake().control("POST", "/override", answer));
  }
  static void set_versions(bj::array versions) {
    ASSERT_TRUE(fake().control("POST", "/versions", bj::object{{"versions", std::move(versions)}}));
  }

  // The paths the fake was asked for, in order.
  static std::vector<std::string> requested() {
    std::vector<std::string> out;
    auto log = fake().log("kind=http");
    EXPECT_TRUE(log) << (log ? "" : log.error());
    if (!log) return out;
    for (const auto& entry : *log) out.emplace_back(entry.at("path").as_string());
    return out;
  }
  static std::size_t requests(std::string_view path) {
    const auto all = requested();
    return std::size_t(std::count(all.begin(), all.end(), path));
  }

  static std::vector<Report> reports() {
    std::vector<Report> out;
    for (const auto& e : services().reports->take()) {
      out.push_back(
          {std::string(e.properties.at("scope").as_string()),
           std::string(e.properties.at("$exception_list").at(0).at("value").as_string())});
    }
    return out;
  }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Every file under the root as "relative/path=content", sorted.
  std::vector<std::string> tree() const {
    std::vector<std::string> out;
    if (!fs::exists(root_)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      const auto rel = fs::relative(e.path(), root_).string();
      out.push_back(e.is_directory() ? rel + "/" : rel + "=" + read(e.path()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string ddragon_url(std::string_view path) const {
    return std::string(fake().info().at("origins").at("ddragon").as_string()) + std::string(path);
  }
  std::string docs_url(std::string_view path) const {
    return std::string(fake().info().at("origins").at("docs").as_string()) + std::string(path);
  }

  pravik::test::TempDir dir_;
  const fs::path root_ = dir_.path() / "dragon_cache";
};

inline ::testing::Environment* const services_teardown =
    ::testing::AddGlobalTestEnvironment(new GameDataTest::Teardown);

}  // namespace pravik::dragon::test
