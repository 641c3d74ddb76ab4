#include "lib/crash.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "lib/telemetry.hpp"

namespace tl = pravik::telemetry;

namespace {

// Prints what a crash report sends, for the parent of a death test to read on standard error.
class PrintingClient : public tl::AnalyticsClient {
 public:
  pravik::Result<void> capture(const tl::Event& e) override {
    const auto& value = e.properties.at("$exception_list").at(0).at("value").as_string();
    const auto& location = e.properties.at("location").as_string();
    std::fprintf(stderr, "reported \"%s\" at %s\n", value.c_str(), location.c_str());
    return {};
  }
};

void start_reporting() {
  pravik::crash::install_hooks();
  tl::install(tl::Telemetry::start(std::make_shared<PrintingClient>()));
  tl::set_install_id("install-1");
}

std::string reported_at(std::string_view message, int line) {
  return "reported \"" + std::string(message) + "\" at " + __FILE__ + ":" + std::to_string(line) +
         ":0\n";
}

constexpr int uncaught_line = __LINE__ + 2;
void throw_uncaught() {
  throw std::runtime_error("nobody caught this");
}

constexpr int inner_throw_line = __LINE__ + 2;
void throw_inner() {
  throw std::runtime_error("thrown through noexcept");
}
void call_noexcept() noexcept {
  throw_inner();
}

constexpr int terminate_line = __LINE__ + 2;
void call_terminate() {
  std::terminate();
}

}  // namespace

// std::terminate reports where the fault was: the throw of an exception nothing caught (also one
// stopped by a noexcept function, whose stack no longer holds the throw), else the call itself.
TEST(CrashDeathTest, TerminateIsPlacedWhereTheFaultWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        start_reporting();
        std::thread(throw_uncaught).join();
      },
      reported_at("nobody caught this", uncaught_line));
  EXPECT_DEATH(
      {
        start_reporting();
        call_noexcept();
      },
      reported_at("thrown through noexcept", inner_throw_line));
  EXPECT_DEATH(
      {
        start_reporting();
        call_terminate();
      },
      reported_at("terminate called without an active exception", terminate_line));
}

TEST(Crash, LocationsAreRelativeToTheRepository) {
  const auto [here, line] = std::pair(pravik::crash::location(), __LINE__);
  EXPECT_TRUE(here.starts_with("native/tests/lib/crash_test.cpp:" + std::to_string(line) + ":"))
      << here;
}
