// The two summoner queries through the fake League Client: paths, the client's puuid kept inside
// its segment, the texts of a missing or failing client, and what telemetry is told.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "commands/riot/commands.hpp"
#include "riot/peers.hpp"

namespace pravik::riot {
namespace {

namespace bj = boost::json;
using testing::http_log;
using testing::peers;
using testing::text_of;

// Calls the two queries directly, without the command table. The fake client outlives each test
// and several tests rewrite its summoners or add overrides, so SetUp puts back the state saved
// when the suite began.
class LcuSummoners : public ::testing::Test {
 protected:
  // Takes the snapshot once, before the first test. If the peers failed to start it returns
  // quietly, and the assertion in SetUp then reports the reason for each test.
  static void SetUpTestSuite() {
    if (!peers().error.empty()) return;
    const auto state = league().call("GET", "/state");
    defaults_ = new bj::object{{"currentSummoner", state.at("currentSummoner")},
                               {"summoners", state.at("summoners")},
                               {"emit", false}};
  }
  static void TearDownTestSuite() {
    // Still null if the snapshot was skipped, which delete accepts.
    delete defaults_;
    defaults_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(peers().error.empty()) << peers().error;
    league().call("DELETE", "/override");
    // The value is built from a copy, so the snapshot stays whole for the next test.
    league().call("POST", "/state", bj::value(*defaults_));
    league().call("DELETE", "/log");
    state.set(peers().league_connection());
    peers().events.clear();
  }

  static test::FakeProcess& league() { return *peers().league; }
  // Returns a copy that a test may edit freely; nothing changes in the fake until the copy is
  // posted to it.
  static bj::object summoner(std::size_t i) {
    return defaults_->at("summoners").as_array().at(i).as_object();
  }

  // Runs the coroutine to its end on the shared runtime and gives the text the page would see,
  // with the same "error: " prefix as the command table tests.
  template <class T>
  static std::string page(boost::asio::awaitable<Result<T>> task) {
    auto r = peers().runtime->block_on(std::move(task));
    return r ? json::to_text(*r) : "error: " + r.error();
  }

  static std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& e : http_log(league())) out.push_back(text_of(e.at("path")));
    return out;
  }

  // Spells out the expected JSON by hand, so the comparison also fixes the key order and that no
  // other key is present. Strings go in unescaped, so a name with a quote or backslash would not
  // match.
  static std::string profile_text(const bj::object& s) {
    return R"({"puuid":")" + text_of(s.at("puuid")) + R"(","gameName":")" +
           text_of(s.at("gameName")) + R"(","tagLine":")" + text_of(s.at("tagLine")) +
           R"(","summonerLevel":)" + text_of(s.at("summonerLevel")) + R"(,"profileIconId":)" +
           text_of(s.at("profileIconId")) + "}";
  }

  lcu::LcuState state;
  // Shared by the suite's static setup and teardown, which own it; the state above is new for each
  // test.
  static inline bj::object* defaults_ = nullptr;
};

TEST_F(LcuSummoners, CurrentSummonerIsItsFiveKeys) {
  // Relies on the first entry in the fake's summoner list being the current summoner.
  EXPECT_EQ(page(lcu_get_current_summoner(state)), profile_text(summoner(0)));
  EXPECT_EQ(paths(), std::vector<std::string>{"/lol-summoner/v1/current-summoner"});
}

TEST_F(LcuSummoners, CurrentSummonerWithoutPuuidOrNameIsNotReady) {
  struct Case {
    const char* key;
    std::string expected;
  };
  // An empty tagLine is accepted and passed on as it is, while an empty puuid or gameName means
  // the client is not ready.
  auto without_tag = summoner(0);
  without_tag["tagLine"] = "";
  const Case cases[] = {
      {"puuid", "error: LCU summoner not ready"},
      {"gameName", "error: LCU summoner not ready"},
      {"tagLine", profile_text(without_tag)},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh copy, so only one key is empty at a time.
    auto s = summoner(0);
    s[c.key] = "";
    league().call("POST", "/state", bj::object{{"currentSummoner", s}, {"emit", false}});
    EXPECT_EQ(page(lcu_get_current_summoner(state)), c.expected) << c.key;
  }
  // Not ready is a failure like any other.
  const auto events = peers().events.settle();
  // Three calls but two events: the row with the empty tagLine succeeded and reported nothing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(text_of(events[0].properties.at("scope")), "lcu_get_current_summoner");
  EXPECT_EQ(testing::exception_value(events[0]), "LCU summoner not ready");
  EXPECT_EQ(events[0].properties.at("lcu_connected"), true);
}

TEST_F(LcuSummoners, AnswerWithoutATagLineFailsWithTheReadersText) {
  auto s = summoner(0);
  // Removing the key differs from emptying it as above: the answer can no longer be read at all.
  // Only the start of the text is compared, as the column depends on the length of the body.
  s.erase("tagLine");
  league().call("POST", "/state", bj::object{{"currentSummoner", s}, {"emit", false}});
  const auto text = page(lcu_get_current_summoner(state));
  EXPECT_TRUE(text.starts_with("error: missing field `tagLine` at line 1 column ")) << text;
}

TEST_F(LcuSummoners, ByRiotIdLooksUpTheAliasThenItsPuuid) {
  EXPECT_EQ(page(lcu_get_summoner_by_riot_id(state, "\u00dcn\u00efcode Ward", "KR9")),
            profile_text(summoner(2)));
  EXPECT_EQ(paths(),
            (std::vector<std::string>{
                "/lol-summoner/v1/alias/lookup?gameName=%C3%9Cn%C3%AFcode%20Ward&tagLine=KR9",
                "/lol-summoner/v2/summoners/puuid/" + text_of(summoner(2).at("puuid")),
            }));
}

TEST_F(LcuSummoners, TheClientsPuuidStaysInsideItsSegment) {
  auto odd = summoner(1);
  // Unescaped, the slash would add a segment, the question mark would start a query and the hash a
  // fragment. They must go out as %2F, %3F and %23, while the page still gets the puuid in its raw
  // form.
  odd["puuid"] = "odd/puuid?x#1";
  league().call("POST", "/state", bj::object{{"summoners", bj::array{odd}}, {"emit", false}});
  EXPECT_EQ(page(lcu_get_summoner_by_riot_id(state, "Quiet Tide", "NA1")), profile_text(odd));
  const auto logged = paths();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1], "/lol-summoner/v2/summoners/puuid/odd%2Fpuuid%3Fx%231");
}

// Fails the lookup, then the fetch by puuid, then the reading of the lookup's answer. The first
// two texts keep the route and status but hide the query and the puuid, even from the page.
TEST_F(LcuSummoners, FailedStepsAnswerTheClientText) {
  EXPECT_EQ(page(lcu_get_summoner_by_riot_id(state, "Nobody Here", "EUW")),
            "error: LCU GET /lol-summoner/v1/alias/lookup?<redacted> \u2192 404 Not Found");
  // Matched by prefix because the real path goes on with the puuid.
  league().call(
      "POST", "/override",
      bj::object{{"path", "/lol-summoner/v2/summoners/puuid/"}, {"prefix", true}, {"status", 503}});
  EXPECT_EQ(page(lcu_get_summoner_by_riot_id(state, "Blue Fox", "EUW")),
            "error: LCU GET /lol-summoner/v2/summoners/puuid/<redacted> \u2192 503 Service "
            "Unavailable");
  // The inner alias object lacks tagLine, and column 25 is the brace that closes it, the point
  // where the reader knows the key is absent. The call ends there, so the 503 set up above plays
  // no part.
  league().call("POST", "/override",
                bj::object{{"path", "/lol-summoner/v1/alias/lookup"},
                           {"status", 200},
                           {"bodyText", R"({"alias":{"gameName":"a"},"puuid":"p"})"}});
  EXPECT_EQ(page(lcu_get_summoner_by_riot_id(state, "Blue Fox", "EUW")),
            "error: missing field `tagLine` at line 1 column 25");
}

TEST_F(LcuSummoners, WithoutAClientNothingIsSentOrReported) {
  // Having no connection is an expected state: the page gets a text, but unlike "not ready" it is
  // not reported.
  state.set(std::nullopt);
  EXPECT_EQ(page(lcu_get_current_summoner(state)), "error: LCU not connected");
  EXPECT_EQ(page(lcu_get_summoner_by_riot_id(state, "Blue Fox", "EUW")),
            "error: LCU not connected");
  EXPECT_TRUE(http_log(league()).empty());
  EXPECT_TRUE(peers().events.settle().empty());
}

TEST_F(LcuSummoners, TelemetryGetsTransportTextsWithoutThePlayer) {
  // A connection is set but nothing listens on its port, so the request fails in transport and not
  // with an HTTP status.
  const std::uint16_t port = testing::closed_port();
  state.set(lcu::LcuConnection{port, "token"});
  const std::string url =
      "https://127.0.0.1:" + std::to_string(port) + "/lol-summoner/v1/alias/lookup?gameName=";

  // The page's text keeps the full address, player name included; the event checked below has the
  // same text with both query values replaced.
  EXPECT_EQ(page(lcu_get_summoner_by_riot_id(state, "Blue Fox", "EUW")),
            "error: error sending request for url (" + url +
                "Blue%20Fox&tagLine=EUW): connect failed: Connection refused");

  const auto events = peers().events.settle();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(text_of(events[0].properties.at("scope")), "lcu_get_summoner_by_riot_id");
  // True although the port refused: the flag goes with a connection being set, not with the client
  // being reachable.
  EXPECT_EQ(events[0].properties.at("lcu_connected"), true);
  EXPECT_EQ(testing::exception_value(events[0]),
            "error sending request for url (" + url +
                "<redacted>&tagLine=<redacted>): connect failed: Connection refused");
}

}  // namespace
}  // namespace pravik::riot
