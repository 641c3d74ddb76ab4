// The platform id: the region table, the region query against the fake League Client, and the
// fallback to the client's own platform id with what an unmapped region leaves behind (a line
// on standard error, a report under "lcu"). The last test follows the failures of all four
// League client commands to telemetry.
#include "commands/lcu/platform_id.hpp"

#include <gtest/gtest.h>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <optional>
#include <string>
#include <vector>

#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/hover_champion.hpp"
#include "commands/lcu/set_my_spells.hpp"
#include "commands/perks/apply_rune_page.hpp"
#include "league_client.hpp"
#include "support/telemetry_capture.hpp"

namespace pravik::lcu {
namespace {

namespace bj = boost::json;
using Requests = std::vector<std::string>;

// Written as "{method} {path}", the form that requests() returns, so whole request lists can be
// compared.
const std::string get_region = "GET /riotclient/region-locale";
const std::string get_platform =
    "GET /lol-platform-config/v1/namespaces/LoginDataPacket/platformId";

TEST(RegionCodeToPlatformId, MapsTheTableAfterUpperCasing) {
  struct Case {
    std::string_view region;
    std::optional<std::string_view> platform_id;
  };
  // Several regions share a platform, such as EUN and EUNE or ME and MENA. Apart from letter case
  // the match is exact: surrounding spaces are not trimmed, a prefix such as "EU" does not count,
  // and "NA1" is a platform id, not a region. Upper-casing follows Unicode, not just ASCII, as the
  // long s shows.
  const Case cases[] = {
      {"BR", "BR1"},
      {"EUN", "EUN1"},
      {"EUNE", "EUN1"},
      {"EUW", "EUW1"},
      {"JP", "JP1"},
      {"KR", "KR"},
      {"LAN", "LA1"},
      {"LAS", "LA2"},
      {"ME", "ME1"},
      {"MENA", "ME1"},
      {"NA", "NA1"},
      {"OC", "OC1"},
      {"OCE", "OC1"},
      {"PH", "PH2"},
      {"RU", "RU"},
      {"SG", "SG2"},
      {"TH", "TH2"},
      {"TR", "TR1"},
      {"TW", "TW2"},
      {"VN", "VN2"},
      {"euw", "EUW1"},
      {"eUw", "EUW1"},
      {"eune", "EUN1"},
      {"oce", "OC1"},
      {"mena", "ME1"},
      // U+017F LATIN SMALL LETTER LONG S upper-cases to S.
      {"la\xC5\xBF", "LA2"},
      {"NA1", std::nullopt},
      {" EUW", std::nullopt},
      {"EUW ", std::nullopt},
      {"", std::nullopt},
      {"EU", std::nullopt},
      {"E\xC3\x9AW", std::nullopt},
      {"\xC3\x9F", std::nullopt},  // "ß" upper-cases to "SS"
      {"<script>alert(1)</script>", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(region_code_to_platform_id(c.region), c.platform_id) << c.region;
}

// Runs the platform id command against the fake with telemetry captured, so that a test can check
// the answer, the requests made and the reports left behind.
class PlatformId : public test::LeagueClientTest {
 protected:
  void SetUp() override {
    LeagueClientTest::SetUp();
    // The capturing client has to be in place before a command runs, or its reports could not be
    // counted.
    telemetry_ = &test::CapturingClient::installed();
  }

  // Folds success and failure into one string, so a table can hold either outcome in a single
  // expected column.
  std::string platform_id(const LcuState& state) {
    auto r = run(lcu_get_platform_id(state));
    return r ? *r : "error: " + r.error();
  }
  std::string platform_id() { return platform_id(state_); }

  // Points at the object that installed() returns by reference; the fixture does not own it and
  // must not delete it.
  test::CapturingClient* telemetry_ = nullptr;
};

TEST_F(PlatformId, AMappedRegionTakesOneRequest) {
  for (const std::string_view region : {"EUW", "euw", "KR", "ru", "OcE"}) {
    // "XX9" is a marker: if the command asked for the client's own platform id despite a mapped
    // region, this value would show up in the result.
    set_state({{"regionLocale", {{"locale", "en_GB"}, {"region", region}}}, {"platformId", "XX9"}});
    clear_log();
    const auto expected = region_code_to_platform_id(region);
    ASSERT_TRUE(expected) << region;
    EXPECT_EQ(platform_id(), *expected) << region;
    // Exactly one request: a mapped region must end the command before the platform id is queried.
    EXPECT_EQ(requests(), Requests{get_region}) << region;
  }
}

TEST_F(PlatformId, TheClientsOwnPlatformIdDecidesWhenTheRegionGivesNone) {
  struct Case {
    std::string_view what;
    // Empty means no scripted answer, and the region then comes from the state set in the loop.
    std::string_view region_path;  // overridden with `region_answer` when set
    bj::object region_answer;
    bj::value platform_id;
    std::string expected;
    bool unmapped = false;
  };
  // Whatever goes wrong with the region, be it a refusal, a wrong shape or a missing field, the
  // second request decides. Its text is passed on as it stands: "euw1" is not upper-cased, while a
  // number is an error.
  const Case cases[] = {
      {"region refused", endpoints::region_locale, {{"status", 500}}, "EUW1", "EUW1"},
      {"region not an object",
       endpoints::region_locale,
       {{"status", 200}, {"bodyText", "[]"}},
       "EUW1",
       "EUW1"},
      {"region not a text",
       endpoints::region_locale,
       {{"status", 200}, {"bodyText", R"({"region":5})"}},
       "EUW1",
       "EUW1"},
      {"no region",
       endpoints::region_locale,
       {{"status", 200}, {"bodyText", R"({"locale":"x"})"}},
       "EUW1",
       "EUW1"},
      {"platform id as the client writes it",
       endpoints::region_locale,
       {{"status", 404}},
       "euw1",
       "euw1"},
      {"platform id not a text",
       endpoints::region_locale,
       {{"status", 404}},
       5,
       "error: invalid type: integer `5`, expected a string at line 1 column 1"},
      {"unmapped region", "", {}, "NA1", "NA1", true},
  };
  // The captured reports pile up across tests, so the ones from this loop are told apart by the
  // count taken before it.
  const std::size_t reports_before = telemetry_->count();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    // The state holds the unmapped region "NA1" in each case. Cases with a region_path hide it
    // behind a scripted answer, so just the last one gets to see it.
    set_state({{"regionLocale", {{"region", "NA1"}}}, {"platformId", c.platform_id}});
    if (!c.region_path.empty()) override_answer(c.region_path, c.region_answer);
    clear_log();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform_id(), c.expected);
    // Capturing ends before the checks that follow, so their own failure messages are not
    // swallowed.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(requests(), (Requests{get_region, get_platform}));
    // A region that could not be read is passed over silently; a readable one that the table lacks
    // is worth a line, since the table may need a new entry.
    EXPECT_EQ(err, c.unmapped ? "[lcu] region-locale returned unmapped region 'NA1'\n" : "");
  }
  // Only the unreadable platform id and the unmapped region were reported, in that order.
  const auto events = telemetry_->wait_for(reports_before, 2);
  ASSERT_EQ(events.size(), 2u);
  // The two reports differ in scope. A failed command is reported under its own name, whereas the
  // unmapped region is a side report under "lcu" from a command that succeeded with "NA1".
  EXPECT_EQ(events[0].properties.at("scope"), "lcu_get_platform_id");
  EXPECT_EQ(events[1].properties.at("scope"), "lcu");
  EXPECT_EQ(events[1].properties.at("$exception_list").at(0).at("value"),
            "region-locale returned unmapped region 'NA1'");
}

TEST_F(PlatformId, BothRequestsFailingGiveTheFallbacksText) {
  override_answer(endpoints::region_locale, {{"status", 500}});
  override_answer(endpoints::platform_id, {{"status", 503}});
  // The error is that of the second request, 503; the 500 from the region query does not appear in
  // it.
  EXPECT_EQ(platform_id(),
            "error: LCU GET /lol-platform-config/v1/namespaces/LoginDataPacket/platformId \u2192 "
            "503 Service Unavailable");
  EXPECT_EQ(requests(), (Requests{get_region, get_platform}));

  clear_log();
  // A state on which no connection was set. The command must stop there, which the empty request
  // list confirms.
  LcuState away;
  EXPECT_EQ(platform_id(away), "error: LCU not connected");
  EXPECT_TRUE(requests().empty());
}

// Each command's failure reaches telemetry under its own name with the client's connected flag;
// "LCU not connected" does not.
TEST_F(PlatformId, FailuresOfEveryCommandAreReportedUnderItsName) {
  const std::size_t before = telemetry_->count();
  LcuState away;
  // These two run without a connection. They fail like the rest but must leave no report, which is
  // why six failing calls lead to four expected events.
  ASSERT_FALSE(run(lcu_hover_champion(away, 61)));
  ASSERT_FALSE(run(lcu_set_my_spells(away, 4, 14)));

  // Both endpoints have to fail: with the platform id alone scripted, a mapped region would still
  // let the command succeed.
  override_answer(endpoints::platform_id, {{"status", 500}});
  override_answer(endpoints::region_locale, {{"status", 500}});
  ASSERT_FALSE(run(lcu_get_platform_id(state_)));
  ASSERT_FALSE(run(lcu_hover_champion(state_, 61)));  // not in champion select
  // No champion select is running after the reset, so the fake itself answers the PATCH with 404.
  ASSERT_FALSE(run(lcu_set_my_spells(state_, 4, 14)));
  perks::ApplyState applies;
  override_answer(endpoints::perk_pages, {{"status", 500}});
  ASSERT_FALSE(run(perks::lcu_apply_rune_page(
      state_, {"PRAVIK", 8100, 8200, {8112, 8126, 8137, 8135, 8224, 8210, 5008, 5008, 5011}},
      applies)));

  const auto events = telemetry_->wait_for(before, 4);
  std::vector<std::string> seen;
  for (const auto& e : events) {
    // Scope, flag and message are joined into one line for each event, so a single comparison
    // checks content and order, and a mismatch prints all of it.
    seen.push_back(std::string(e.properties.at("scope").as_string()) + " " +
                   bj::serialize(e.properties.at("lcu_connected")) + " " +
                   std::string(e.properties.at("$exception_list").at(0).at("value").as_string()));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "lcu_get_platform_id true LCU GET "
                "/lol-platform-config/v1/namespaces/LoginDataPacket/platformId \u2192 500 "
                "Internal Server Error",
                "lcu_hover_champion true " + std::string(select_no_longer_active),
                "lcu_set_my_spells true LCU PATCH /lol-champ-select/v1/session/my-selection "
                "\u2192 404 Not Found",
                "lcu_apply_rune_page true LCU GET /lol-perks/v1/pages \u2192 500 Internal Server "
                "Error",
            }));
}

}  // namespace
}  // namespace pravik::lcu
