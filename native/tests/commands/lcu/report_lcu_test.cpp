// report_lcu: a failed League client command reaches telemetry with whether a client is known;
// the result is handed back unchanged, and "LCU not connected" is not reported.
#include <gtest/gtest.h>

#include <cstddef>

#include "commands/lcu/lcu_client.hpp"
#include "support/telemetry_capture.hpp"

namespace pravik::lcu {
namespace {

TEST(ReportLcu, ErrorsGoToTelemetryWithTheConnectedFlag) {
  auto& client = test::CapturingClient::installed("report-lcu-test");
  const std::size_t before = client.count();

  LcuState state;
  const std::string failure = "LCU GET /lol-perks/v1/pages \u2192 500 Internal Server Error";

  auto not_connected_result =
      report_lcu(state, "lcu_apply_rune_page", Result<int>(fail(std::string(not_connected))));
  ASSERT_FALSE(not_connected_result);
  EXPECT_EQ(not_connected_result.error(), not_connected);

  auto away = report_lcu(state, "lcu_apply_rune_page", Result<int>(fail(failure)));
  ASSERT_FALSE(away);
  EXPECT_EQ(away.error(), failure);

  state.set(LcuConnection{4242, "tok"});
  auto ok = report_lcu(state, "lcu_get_platform_id", Result<std::string>(std::string("EUW1")));
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, "EUW1");
  (void)report_lcu(state, "lcu_set_my_spells", Result<void>(fail(failure)));

  const auto events = client.wait_for(before, 2);
  ASSERT_EQ(events.size(), 2u);  // nothing for "LCU not connected" or for the success
  EXPECT_EQ(events[0].properties.at("scope"), "lcu_apply_rune_page");
  EXPECT_EQ(events[0].properties.at("lcu_connected"), false);
  EXPECT_EQ(events[0].properties.at("$exception_list").at(0).at("value"),
            boost::json::value(failure));
  EXPECT_EQ(events[1].properties.at("scope"), "lcu_set_my_spells");
  EXPECT_EQ(events[1].properties.at("lcu_connected"), true);
}

}  // namespace
}  // namespace pravik::lcu
