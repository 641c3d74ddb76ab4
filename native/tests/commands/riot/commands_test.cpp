// The nine lookups as the page calls them: through the command table, their arguments read by
// key in order before anything is sent.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <condition_variable>
#include <mutex>

#include "lib/command_table.hpp"
#include "lib/dispatch.hpp"
#include "riot/peers.hpp"

namespace pravik::riot {
namespace {

namespace bj = boost::json;
using testing::http_log;
using testing::peers;
using testing::text_of;

// Each test gets its own registry and context, while the fake proxy, the fake League Client and
// the event recorder are shared by the whole process. That is why SetUp wipes both logs and the
// captured events: what an earlier test left there would break the count and emptiness checks
// below.
class RiotCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion leaves SetUp at once and gtest skips the test body, so the peer pointers
    // below are not dereferenced after a failed start.
    ASSERT_TRUE(peers().error.empty()) << peers().error;
    ASSERT_TRUE(registry.manage(std::make_shared<ProxyConfig>(peers().config)));
    ASSERT_TRUE(registry.manage(std::make_shared<net::HttpClient>(*peers().http)));
    auto lcu = std::make_shared<lcu::LcuState>();
    lcu->set(peers().league_connection());
    ASSERT_TRUE(registry.manage(lcu));
    peers().proxy->call("DELETE", "/log");
    peers().league->call("DELETE", "/log");
    peers().events.clear();
  }

  // The answer as the page receives it: the JSON text, or "error: " and the text.
  std::string call(std::string_view name, std::string_view args) {
    // Dispatch hands the result to a callback, so the test blocks on a condition variable until it
    // has run. A command's own failure gains the "error: " prefix; an unknown name gives "not a
    // command" without it, so the two can't be confused in an expectation.
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::string> answer;
    shell::Responder responder([&](shell::CommandResult r) {
      std::lock_guard lock(m);
      answer = r ? bj::serialize(*r) : "error: " + r.error();
      cv.notify_all();
    });
    if (!dispatch_command(ctx, name, bj::parse(args).as_object(), responder)) {
      return "not a command";
    }
    std::unique_lock lock(m);
    // The predicate covers an answer that arrived before the wait began, as a notification sent
    // earlier would otherwise be missed. After 30 seconds without one, the text becomes "<no
    // answer>" and the comparison fails instead of hanging.
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return answer.has_value(); });
    return answer.value_or("<no answer>");
  }

  static std::string puuid(std::size_t i) {
    return text_of(peers().proxy->info().at("players").at(i).at("puuid"));
  }

  shell::StateRegistry registry;
  // Must stay declared after registry, which its initializer uses. The runtime is the first thing
  // start() sets, so this dereference holds even when a peer failed to launch and SetUp has yet to
  // say so.
  CommandContext ctx{registry, *peers().runtime};
};

TEST_F(RiotCommands, AbsentAndNullQueueSendTheSameRequest) {
  // The object is left open so that each call can close it with its own ending: no queue, a null
  // queue, or 440. The region goes in as lower case, and the path expected below has EUW1.
  const std::string head = R"({"region":"euw1","puuid":")" + puuid(0) + R"(","start":0,"count":2)";
  const std::string absent = call("api_get_matches_by_puuid", head + "}");
  EXPECT_TRUE(absent.starts_with(R"([{"metadata":{"matchId":")")) << absent;
  EXPECT_EQ(call("api_get_matches_by_puuid", head + R"(,"queue":null})"), absent);
  EXPECT_NE(call("api_get_matches_by_puuid", head + R"(,"queue":440})"), absent);

  const auto log = http_log(*peers().proxy);
  // Three calls must leave exactly three entries, so one lookup costs one proxy request, and the
  // entries can be matched to the calls by position.
  ASSERT_EQ(log.size(), 3u);
  const std::string path = "/v1/matches/by-puuid/EUW1/" + puuid(0) + "?start=0&count=2";
  EXPECT_EQ(text_of(log[0].at("path")), path);
  EXPECT_EQ(text_of(log[1].at("path")), path);
  EXPECT_EQ(text_of(log[2].at("path")), path + "&queue=440");
}

TEST_F(RiotCommands, ArgumentsThatCannotBeTakenEndTheCallBeforeAnyRequest) {
  // The expected text is a std::string so that "error: " can be joined to it in the loop; the
  // other two only view literals.
  struct Case {
    std::string_view name;
    std::string_view args;
    std::string expected;
  };
  // The rows cover three kinds of refusal: a key that is absent, a value of the wrong JSON type,
  // and a number that doesn't fit. 2147483648 is one above the i32 maximum of 2147483647. Nothing
  // is converted: 1.5 is not rounded and "420" is not read as a number. A null puuid is refused,
  // unlike a null queue, which counts as absent.
  const Case cases[] = {
      {"api_get_riot_account_by_riot_id", R"({"tagLine":"EUW"})",
       "invalid args `gameName` for command `api_get_riot_account_by_riot_id`: command "
       "api_get_riot_account_by_riot_id missing required key gameName"},
      {"api_get_summoner_by_riot_id", R"({"gameName":"a","tagLine":"b"})",
       "invalid args `region` for command `api_get_summoner_by_riot_id`: command "
       "api_get_summoner_by_riot_id missing required key region"},
      {"api_find_summoner", R"({"gameName":"a","tagLine":7})",
       "invalid args `tagLine` for command `api_find_summoner`: invalid type: integer `7`, "
       "expected a string"},
      {"api_get_ranked_entries_by_puuid", R"({"region":"EUW1","puuid":null})",
       "invalid args `puuid` for command `api_get_ranked_entries_by_puuid`: invalid type: null, "
       "expected a string"},
      {"api_get_match_ids_by_puuid", R"({"region":"EUW1","puuid":"p","start":0})",
       "invalid args `count` for command `api_get_match_ids_by_puuid`: command "
       "api_get_match_ids_by_puuid missing required key count"},
      {"api_get_match_ids_by_puuid",
       R"({"region":"EUW1","puuid":"p","start":2147483648,"count":1})",
       "invalid args `start` for command `api_get_match_ids_by_puuid`: invalid value: integer "
       "`2147483648`, expected i32"},
      {"api_get_match_by_id", R"({"region":"EUW1"})",
       "invalid args `matchId` for command `api_get_match_by_id`: command api_get_match_by_id "
       "missing required key matchId"},
      {"api_get_matches_by_puuid", R"({"region":"EUW1","puuid":"p","start":0,"count":1.5})",
       "invalid args `count` for command `api_get_matches_by_puuid`: invalid type: floating "
       "point `1.5`, expected i32"},
      {"api_get_matches_by_puuid",
       R"({"region":"EUW1","puuid":"p","start":0,"count":1,"queue":"420"})",
       "invalid args `queue` for command `api_get_matches_by_puuid`: invalid type: string "
       "\"420\", expected i32"},
      {"lcu_get_summoner_by_riot_id", R"({"gameName":"Blue Fox"})",
       "invalid args `tagLine` for command `lcu_get_summoner_by_riot_id`: command "
       "lcu_get_summoner_by_riot_id missing required key tagLine"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), "error: " + c.expected) << c.name;
  // Checked once after the loop, since a request sent by any row would still be in the log.
  EXPECT_TRUE(http_log(*peers().proxy).empty());
  EXPECT_TRUE(http_log(*peers().league).empty());
  EXPECT_TRUE(peers().events.settle().empty());  // argument errors are not reported
}

TEST_F(RiotCommands, EveryLookupAnswersThePage) {
  const std::string blue = puuid(0);
  // Arguments and expected starts own their text because most of them are joined at run time with
  // the player's puuid.
  struct Case {
    std::string_view name;
    std::string args;
    std::string starts;
  };
  // Most rows give only the start of the answer, enough to show the right player or list came
  // back. "[]" is still exact in effect, because a list with entries would start with "[{"; it
  // shows that a start past the last match is an empty list and not an error. The "extra" key
  // shows that unknown arguments are ignored, and the unknown match id shows a failure reaching
  // the page as text.
  const Case cases[] = {
      {"api_get_riot_account_by_riot_id", R"({"gameName":"Blue Fox","tagLine":"EUW"})",
       R"({"puuid":")" + blue + R"(","gameName":"Blue Fox","tagLine":"EUW"})"},
      {"api_get_summoner_by_riot_id", R"({"region":"EUW1","gameName":"Blue Fox","tagLine":"EUW"})",
       R"({"puuid":")" + blue + R"(","gameName":"Blue Fox","tagLine":"EUW","summonerLevel":187)"},
      {"api_find_summoner", R"({"gameName":"Blue Fox","tagLine":"EUW","extra":1})",
       R"({"puuid":")" + blue + R"(","gameName":"Blue Fox")"},
      {"api_get_ranked_entries_by_puuid", R"({"region":"EUW1","puuid":")" + blue + R"("})",
       R"([{"queueType":"RANKED_SOLO_5x5","tier":"EMERALD")"},
      {"api_get_match_ids_by_puuid",
       R"({"region":"EUW1","puuid":")" + blue + R"(","start":0,"count":1})", R"(["EUW1_)"},
      {"api_get_match_by_id", R"({"region":"EUW1","matchId":"EUW1_1"})", "error: not found"},
      {"api_get_matches_by_puuid",
       R"({"region":"EUW1","puuid":")" + blue + R"(","start":25,"count":10})", "[]"},
      {"lcu_get_summoner_by_riot_id", R"({"gameName":"Blue Fox","tagLine":"EUW"})",
       R"({"puuid":")" + blue + R"(","gameName":"Blue Fox","tagLine":"EUW","summonerLevel":187)"},
      {"lcu_get_current_summoner", "{}",
       R"({"puuid":")" + blue + R"(","gameName":"Blue Fox","tagLine":"EUW","summonerLevel":187)"},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.name, c.args);
    EXPECT_TRUE(answer.starts_with(c.starts)) << c.name << ": " << answer;
  }
}

}  // namespace
}  // namespace pravik::riot
