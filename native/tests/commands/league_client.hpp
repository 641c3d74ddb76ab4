#pragma once
// Tests against the loopback fake League Client: one fake per test suite with its root installed
// in the REST layer, a run time for the commands, and each test starting from the fake's
// documents at start with no scripted answers and an empty log.
#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/lcu/lcu_client.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "net/runtime.hpp"
#include "support/fake_process.hpp"

namespace pravik::test {

inline std::filesystem::path league_pki_dir() {
  const char* tmp = std::getenv("TMPDIR");
  return std::filesystem::path(tmp ? tmp : "/tmp") / "lcu_test_pki";
}

class LeagueClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto fake = FakeProcess::start({.kind = "league", .pki_dir = league_pki_dir()});
    if (!fake) {
      start_error_ = fake.error();
      return;
    }
    fake_ = std::move(*fake).release();
    auto root = fake_->read_file("lcuCaFile");
    if (!root) {
      start_error_ = root.error();
      return;
    }
    root_ = *root;
    lcu::install_root_cert(root_);
    runtime_ = new net::Runtime();
  }

  static void TearDownTestSuite() {
    delete runtime_;
    runtime_ = nullptr;
    delete fake_;
    fake_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(start_error_.empty()) << start_error_;
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    ASSERT_TRUE(fake_->control("POST", "/reset", boost::json::object{}));
    ASSERT_TRUE(fake_->control("DELETE", "/log"));
    state_.set(connection());
  }

  // Time-outs a test set are dropped again.
  void TearDown() override { lcu::install_root_cert(root_); }

  static lcu::LcuConnection connection() { return {fake_->port(), fake_->text("token")}; }
  static std::string url(std::uint16_t port, std::string_view endpoint) {
    return "https://127.0.0.1:" + std::to_string(port) + std::string(endpoint);
  }

  template <class T>
  static T run(boost::asio::awaitable<T> task) {
    return runtime_->block_on(std::move(task));
  }

  // Documents of the fake, changed without the events the client would send.
  void set_state(boost::json::object documents) {
    documents["emit"] = false;
    ASSERT_TRUE(fake_->control("POST", "/state", documents));
  }

  void override_answer(std::string_view path, boost::json::object answer) {
    answer["path"] = path;
    ASSERT_TRUE(fake_->control("POST", "/override", answer));
  }

  void clear_log() { ASSERT_TRUE(fake_->control("DELETE", "/log")); }

  boost::json::array http_log(FakeProcess& fake) {
    auto log = fake.log("kind=http");
    EXPECT_TRUE(log.has_value()) << (log ? "" : log.error());
    return log ? std::move(*log) : boost::json::array{};
  }
  boost::json::array http_log() { return http_log(*fake_); }

  // "{method} {path}" of every request the fake received in this test, in order.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    for (const auto& entry : http_log()) {
      out.push_back(std::string(entry.at("method").as_string()) + " " +
                    std::string(entry.at("path").as_string()));
    }
    return out;
  }

  // The body of the request at `index` of the log as it was sent; empty when it had none.
  std::string raw_body(std::size_t index) {
    const auto log = http_log();
    if (index >= log.size()) return "<no request " + std::to_string(index) + ">";
    const auto* raw = log[index].as_object().if_contains("rawBody");
    return raw != nullptr && raw->is_string() ? std::string(raw->get_string()) : std::string();
  }

  lcu::LcuState state_;  // holds the fake's connection

  static inline FakeProcess* fake_ = nullptr;
  static inline net::Runtime* runtime_ = nullptr;
  static inline std::string root_;
  static inline std::string start_error_;
};

}  // namespace pravik::test
