// The proxy client and the seven proxy lookups against the fake lookup proxy: the bearer key,
// the status texts, the encoded paths, the paging arguments, the records as the page receives
// them, and what telemetry is told when a lookup fails.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <functional>

#include "commands/riot/commands.hpp"
#include "commands/riot/proxy_client.hpp"
#include "lib/settings.hpp"
#include "riot/peers.hpp"

namespace pravik::riot {
namespace {

namespace bj = boost::json;
using namespace std::chrono_literals;
using testing::closed_port;
using testing::http_log;
using testing::peers;
using testing::text_of;

// One entry of the fake proxy's own player list. The tests take puuids from here instead of
// writing them out, so expected texts and paths follow whatever the fake serves.
struct Player {
  std::string game_name, tag_line, puuid, region;
};

// Each test drives a real lookup coroutine through the shared HTTPS client to the fake proxy, then
// checks two sides: the text the page would get, through page(), and the requests that arrived,
// through paths() or http_log(). The proxy, its overrides, its log and the captured events outlive
// a single test, so SetUp has to reset them.
class ProxyLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so proxy() and http() are not
    // dereferenced there when the peers failed to start.
    ASSERT_TRUE(peers().error.empty()) << peers().error;
    // An override left by an earlier test would answer this one's requests. The log is emptied
    // too, because the tests compare it whole and a leftover entry would fail them.
    proxy().call("DELETE", "/override");
    proxy().call("DELETE", "/log");
    // Reports of failed lookups from an earlier test would otherwise show up in the list that
    // settle() returns to this one.
    peers().events.clear();
  }

  // These accessors dereference a pointer and an optional without a check; they rely on SetUp
  // having found peers().error empty.
  static test::FakeProcess& proxy() { return *peers().proxy; }
  static const ProxyConfig& config() { return peers().config; }
  static const net::HttpClient& http() { return *peers().http; }

  template <class T>
  static T run(boost::asio::awaitable<T> task) {
    // Blocks the test thread until the coroutine has finished. Callers create the task in the same
    // full expression, so temporary arguments such as a converted string live until the lookup is
    // done.
    return peers().runtime->block_on(std::move(task));
  }
  // The result as the page receives it: its JSON text, or "error: " and the text.
  template <class T>
  static std::string page(boost::asio::awaitable<Result<T>> task) {
    // Success and failure fold into one string, so a single EXPECT_EQ covers both the outcome and
    // the exact key order of the JSON.
    auto r = run(std::move(task));
    return r ? json::to_text(*r) : "error: " + r.error();
  }

  // Indexes follow the order of the fake's list: 0 is Blue Fox#EUW and 2 is Ünïcode Ward#KR9. An
  // index past the end throws from at().
  static Player player(std::size_t i) {
    const auto& p = proxy().info().at("players").as_array().at(i);
    return {text_of(p.at("gameName")), text_of(p.at("tagLine")), text_of(p.at("puuid")),
            text_of(p.at("region"))};
  }

  // Sets a canned answer for one path. The path must be written as it is requested,
  // percent-encoding included, such as "/v1/account/by-riot-id/Some%20Player/EUW". `how` is taken
  // by value so that the path can be added before it is moved into the request.
  static void answer(std::string_view path, bj::object how) {
    how["path"] = path;
    proxy().call("POST", "/override", bj::value(std::move(how)));
  }

  // The logged paths in order of arrival, still encoded and with their query strings. Comparing
  // the whole list proves the order of the requests and also that no further one was sent.
  static std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& e : http_log(proxy())) out.push_back(text_of(e.at("path")));
    return out;
  }
};

// Calls the client directly, below the lookups, so the body is checked before any record is read
// from it.
TEST_F(ProxyLookups, SendsTheBearerKeyAndReturnsTheBody) {
  auto body = run(proxy_get_text(config(), http(), "/v1/account/by-riot-id/Blue%20Fox/EUW"));
  ASSERT_TRUE(body) << body.error();
  const auto doc = bj::parse(*body);
  EXPECT_EQ(text_of(doc.at("puuid")), player(0).puuid);

  const auto log = http_log(proxy());
  // One entry means that a plain success costs a single request. It is an ASSERT because the lines
  // below index log[0].
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(text_of(log[0].at("method")), "GET");
  EXPECT_EQ(text_of(log[0].at("path")), "/v1/account/by-riot-id/Blue%20Fox/EUW");
  EXPECT_EQ(text_of(log[0].at("headers").at("authorization")),
            "Bearer " + text_of(proxy().info().at("apiKey")));
}

// 401 and 403 share one fixed text, 404 and 429 have their own, and their bodies are dropped. 502,
// 503 and 504 count as upstream errors; the other statuses tried here become "proxy error" with
// the status and the start of the body, whose spaces and line breaks are kept.
TEST_F(ProxyLookups, StatusesOutside2xxBecomeTheirTexts) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  // 300 letters make 600 bytes. The expected text keeps substr(0, 400), which is 200 letters, so
  // the limit counts characters and not bytes; a cut at 200 bytes would leave only 100 of them.
  std::string letters;  // two bytes each
  for (int i = 0; i < 300; ++i) letters += "\u00e9";
  const std::string a200(200, 'a');
  const Case cases[] = {
      {401, "{\"message\":\"bad key\"}", "proxy auth failed (check PROXY_API_KEY)"},
      {403, "", "proxy auth failed (check PROXY_API_KEY)"},
      {404, "gone", "not found"},
      {429, "slow down", "rate limited \u2014 try again shortly"},
      {500, "", "proxy error (500): "},
      {400, " bad \n request ", "proxy error (400):  bad \n request "},
      {402, "pay", "proxy error (402): pay"},
      {405, "GET only", "proxy error (405): GET only"},
      {501, "{}", "proxy error (501): {}"},
      {505, "old", "proxy error (505): old"},
      {502, "", "proxy upstream error (502): "},
      {503, "down", "proxy upstream error (503): down"},
      {504, "late \u00e9", "proxy upstream error (504): late \u00e9"},
      // Only the start of a large error body goes into the text, cut between characters.
      {500, a200, "proxy error (500): " + a200},
      {500, a200 + "b", "proxy error (500): " + a200},
      {500, std::string(1 << 20, 'x'), "proxy error (500): " + std::string(200, 'x')},
      {503, letters, "proxy upstream error (503): " + letters.substr(0, 400)},
      {400, std::string(199, 'a') + "\u00e9\u00e9",
       "proxy error (400): " + std::string(199, 'a') + "\u00e9"},
      {403, std::string(1000, 'k'), "proxy auth failed (check PROXY_API_KEY)"},
  };
  for (const auto& c : cases) {
    // Every case uses the same path, so the answer of the case before is removed before the next
    // one is set.
    proxy().call("DELETE", "/override");
    answer("/v1/status", {{"status", c.status}, {"bodyText", c.body}});
    auto r = run(proxy_get_text(config(), http(), "/v1/status"));
    ASSERT_FALSE(r) << c.status;
    // Shown shortened: a failure here may be the whole megabyte.
    EXPECT_TRUE(r.error() == c.expected)
        << c.status << ": " << r.error().substr(0, 300) << " (" << r.error().size() << " bytes)";
  }
}

// An error answer whose body breaks off keeps its status text with an empty body; a success whose
// body breaks off is a transport failure.
TEST_F(ProxyLookups, AnErrorBodyThatBreaksOffLeavesTheStatusText) {
  // For an error status this is the whole text; for 200 it is just the beginning, since the URL
  // and the transport's reason follow it.
  struct Case {
    int status;
    std::string expected_start;
  };
  const Case cases[] = {
      {500, "proxy error (500): "},
      {503, "proxy upstream error (503): "},
      {404, "not found"},
      {200, "request or response body error for url ("},
  };
  for (const auto& c : cases) {
    proxy().call("DELETE", "/override");
    // The fake announces a failure status and then breaks off a body of 4096 letters. If the part
    // that did arrive leaked into the error text, the exact comparison below would fail on the
    // extra letters.
    answer("/v1/status",
           {{"status", c.status}, {"action", "cut-body"}, {"bodyText", std::string(4096, 'x')}});
    auto r = run(proxy_get_text(config(), http(), "/v1/status"));
    ASSERT_FALSE(r) << c.status;
    // The two outcomes differ because an error status is already a complete answer for the page,
    // while a success without its full body leaves nothing that could be read.
    if (c.status == 200) {
      EXPECT_TRUE(r.error().starts_with(c.expected_start)) << r.error();
    } else {
      EXPECT_EQ(r.error(), c.expected_start);
    }
  }
  // The broken connection is not reused: the next lookup is answered.
  proxy().call("DELETE", "/override");
  auto body = run(proxy_get_text(config(), http(), "/v1/account/by-riot-id/Blue%20Fox/EUW"));
  EXPECT_TRUE(body) << body.error();
}

// A reply whose bytes keep coming, one a second, re-arms the inactivity time-out with each of
// them; only the deadline of the whole request ends it, and the page's Retry, a new lookup, is
// answered.
TEST_F(ProxyLookups, ADeadlineEndsATricklingReplyAndTheNextLookupIsAnswered) {
  // The test passes its own short time-outs below, so this line is what ties it to the default
  // ones: without a request deadline there, a trickling reply could hold a lookup open for as long
  // as bytes arrive.
  EXPECT_TRUE(proxy_timeouts.request.has_value()) << "the lookups have a deadline";
  const std::string path = "/v1/account/by-riot-id/Blue%20Fox/EUW";
  // The body has 22 bytes, 20 spaces and "{}", so at one a second it would take about 22 seconds.
  // `times` limits the override to one request, which lets the retry reach the normal answer.
  answer(path, {{"action", "trickle"},
                {"intervalMs", 1000},
                {"bodyText", std::string(20, ' ') + "{}"},
                {"times", 1}});
  // The gaps of 1 s stay below the inactivity limit of 3 s, so that limit does not fire; the 4 s
  // for the whole request run out long before the 22 bytes are through. Raising the interval above
  // 3 s would test the other time-out.
  const net::Timeouts short_deadline{.connect = 5s, .request = 4s, .inactivity = 3s};

  auto cut = run(proxy_get_text(config(), http(), path, short_deadline));
  ASSERT_FALSE(cut);
  // The status line had already arrived, so the text speaks of the response body and not of
  // sending the request. The 4000 ms are the 4 s set above.
  EXPECT_EQ(cut.error(), "request or response body error for url (" + *config().base_url + path +
                             "): request timed out after 4000 ms");

  // Without explicit time-outs the client uses its default ones, as the lookups do.
  auto retried = run(proxy_get_text(config(), http(), path));
  EXPECT_TRUE(retried) << retried.error();
  // Two entries for two calls: the request that timed out was not repeated behind the caller's
  // back.
  EXPECT_EQ(paths(), (std::vector<std::string>{path, path}));
}

// Each of the seven lookups, by its own arguments.
std::vector<std::pair<std::string, std::function<boost::asio::awaitable<std::string>(
                                       const ProxyConfig&, const net::HttpClient&)>>>
all_lookups() {
  // Brings the different result types down to one string type, so that the seven lookups fit in
  // one list. The task is moved into the parameter, which lives in the coroutine's own frame until
  // it has been awaited.
  auto text = [](auto task) -> boost::asio::awaitable<std::string> {
    auto r = co_await std::move(task);
    co_return r ? std::string("answered") : r.error();
  };
  using C = const ProxyConfig&;
  using H = const net::HttpClient&;
  // The arguments are mere placeholders: with unusable settings no request leaves, so it does not
  // matter whether such a player or match exists.
  return {
      {"account", [=](C c, H h) { return text(api_get_riot_account_by_riot_id(c, h, "A", "B")); }},
      {"summoner",
       [=](C c, H h) { return text(api_get_summoner_by_riot_id(c, h, "EUW1", "A", "B")); }},
      {"find", [=](C c, H h) { return text(api_find_summoner(c, h, "A", "B")); }},
      {"ranked",
       [=](C c, H h) { return text(api_get_ranked_entries_by_puuid(c, h, "EUW1", "p")); }},
      {"match ids",
       [=](C c, H h) { return text(api_get_match_ids_by_puuid(c, h, "EUW1", "p", 0, 10)); }},
      {"match", [=](C c, H h) { return text(api_get_match_by_id(c, h, "EUW1", "EUW1_1")); }},
      {"matches",
       [=](C c, H h) {
         return text(api_get_matches_by_puuid(c, h, "EUW1", "p", 0, 10, std::nullopt));
       }},
  };
}

// Runs each of the five bad settings through all seven lookups, 35 runs in total, so a lookup that
// skipped the settings check would show up by its name.
TEST_F(ProxyLookups, UnusableSettingsAnswerTheirTextAndSendNothing) {
  const std::string bad_key = "0123456789ABCDEF";
  auto from = [&](std::optional<std::string> base, std::optional<std::string> key) {
    // Builds the settings through the real loader, so the texts under test are the loader's own.
    // The first callback supplies the two values; a nullopt stands for a setting that is not
    // there.
    auto s = settings::Settings::load(
        [&](std::string_view name) -> std::optional<std::string> {
          if (name == "PROXY_BASE_URL") return base;
          if (name == "PROXY_API_KEY") return key;
          return std::nullopt;
        },
        "/nonexistent/settings.json", [](std::string_view) { return std::nullopt; });
    return ProxyConfig{s.get(settings::Name::proxy_base_url), s.get(settings::Name::proxy_api_key)};
  };
  const std::string origin = *config().base_url;
  const std::string key = config().api_key.value();
  struct Case {
    ProxyConfig config;
    std::string expected;
  };
  // A slash after the origin is enough to make the base URL malformed. In the last case both
  // settings are bad and the base URL is the one named, which fixes the order in which they are
  // checked.
  const Case cases[] = {
      {from(std::nullopt, key), "setting PROXY_BASE_URL is missing"},
      {from(origin + "/", key), "setting PROXY_BASE_URL is malformed"},
      {from(origin, std::nullopt), "setting PROXY_API_KEY is missing"},
      {from(origin, bad_key), "setting PROXY_API_KEY is malformed"},
      {from(std::nullopt, bad_key), "setting PROXY_BASE_URL is missing"},
  };
  for (const auto& c : cases) {
    for (const auto& [name, lookup] : all_lookups()) {
      // The expected text is compared as a prefix, since more may follow it; the search below then
      // makes sure that whatever follows does not repeat the rejected key.
      const auto error = run(lookup(c.config, http()));
      EXPECT_TRUE(error.starts_with(c.expected)) << name << ": " << error;
      EXPECT_EQ(error.find(bad_key), std::string::npos) << error;
    }
  }
  // Looked at once after all runs: a single request from any of them would leave an entry here.
  EXPECT_TRUE(http_log(proxy()).empty());
}

TEST_F(ProxyLookups, RiotIdReachesTheProxyEncodedSegmentBySegment) {
  // The slash and the # inside the name must become %2F and %23. Left as they are, the slash would
  // split the name into two segments and the # would end the path. The error text shows the name
  // as it was typed, not as it was encoded.
  EXPECT_EQ(page(api_get_riot_account_by_riot_id(config(), http(), "\u00dcn\u00ef C\u00f4de/Name#1",
                                                 "T/G #")),
            "error: Player \u00dcn\u00ef C\u00f4de/Name#1#T/G # not found");
  EXPECT_EQ(
      page(api_get_riot_account_by_riot_id(config(), http(), "\u00dcn\u00efcode Ward", "KR9")),
      R"({"puuid":")" + player(2).puuid + R"(","gameName":"Ünïcode Ward","tagLine":"KR9"})");
  // An empty name is still sent, as an empty segment between two slashes; the lookup does not
  // refuse it on its own.
  EXPECT_EQ(page(api_get_riot_account_by_riot_id(config(), http(), "", "EUW")),
            "error: Player #EUW not found");
  EXPECT_EQ(paths(), (std::vector<std::string>{
                         "/v1/account/by-riot-id/%C3%9Cn%C3%AF%20C%C3%B4de%2FName%231/T%2FG%20%23",
                         "/v1/account/by-riot-id/%C3%9Cn%C3%AFcode%20Ward/KR9",
                         "/v1/account/by-riot-id//EUW",
                     }));
}

TEST_F(ProxyLookups, SummonerByRiotIdUsesTheAccountThenTheUpperCasedRegion) {
  const Player blue = player(0);
  // The name goes out in the case it was typed, "blue%20fox/euw", while the record shows "Blue
  // Fox" and "EUW" as the account answer spells them. Only the region is upper-cased, from euw1 to
  // EUW1.
  EXPECT_EQ(
      page(api_get_summoner_by_riot_id(config(), http(), "euw1", "blue fox", "euw")),
      R"({"puuid":")" + blue.puuid +
          R"(","gameName":"Blue Fox","tagLine":"EUW","summonerLevel":187,"profileIconId":5367})");
  // The account exists but has no summoner on this region, so the text names the region instead of
  // the player, already in capitals.
  EXPECT_EQ(page(api_get_summoner_by_riot_id(config(), http(), "kr", "Blue Fox", "EUW")),
            "error: Summoner not found on KR");
  EXPECT_EQ(page(api_get_summoner_by_riot_id(config(), http(), "euw1", "Some Player", "EUW")),
            "error: Player Some Player#EUW not found");
  // Five requests for three lookups: two each where the account was found, and one for the unknown
  // player, where the missing account ends the lookup before a summoner is asked for.
  EXPECT_EQ(paths(), (std::vector<std::string>{
                         "/v1/account/by-riot-id/blue%20fox/euw",
                         "/v1/summoner/by-puuid/EUW1/" + blue.puuid,
                         "/v1/account/by-riot-id/Blue%20Fox/EUW",
                         "/v1/summoner/by-puuid/KR/" + blue.puuid,
                         "/v1/account/by-riot-id/Some%20Player/EUW",
                     }));
}

TEST_F(ProxyLookups, FindAsksTheProxyOnceAndItSearchesTheRegions) {
  const Player kr = player(2);
  // The region in the result comes from the proxy's answer, since the caller gives none. One
  // logged path per call shows that the client does not go through the regions itself.
  EXPECT_EQ(page(api_find_summoner(config(), http(), "\u00fcn\u00efcode ward", "kr9")),
            R"({"puuid":")" + kr.puuid +
                R"(","gameName":"Ünïcode Ward","tagLine":"KR9","summonerLevel":412,)"
                R"("profileIconId":4568,"region":"KR"})");
  EXPECT_EQ(page(api_find_summoner(config(), http(), "Some Player", "EUW")),
            "error: Summoner not found on any region");
  // Only exactly "not found" is rewritten.
  answer("/v1/find/A/B", {{"status", 500}, {"bodyText", "not found"}});
  // The 500 becomes "proxy error (500): not found", which merely contains the words. Matching on a
  // part of the text would turn a server failure into a missing player.
  EXPECT_EQ(page(api_find_summoner(config(), http(), "A", "B")),
            "error: proxy error (500): not found");
  EXPECT_EQ(paths(), (std::vector<std::string>{
                         "/v1/find/%C3%BCn%C3%AFcode%20ward/kr9",
                         "/v1/find/Some%20Player/EUW",
                         "/v1/find/A/B",
                     }));
}

TEST_F(ProxyLookups, RankedEntriesAreWrittenWithTheirDeclaredKeys) {
  const Player quiet = player(1);
  EXPECT_EQ(page(api_get_ranked_entries_by_puuid(config(), http(), "na1", quiet.puuid)),
            R"([{"queueType":"RANKED_SOLO_5x5","tier":"GOLD","rank":"IV","leaguePoints":47,)"
            R"("wins":81,"losses":74,"inactive":false,"hotStreak":true},)"
            R"({"queueType":"RANKED_FLEX_SR","tier":"SILVER","rank":"I","leaguePoints":12,)"
            R"("wins":9,"losses":11,"inactive":false,"hotStreak":false}])");
  // The same player under another region is an error, and the plain "not found" reaches the page
  // without being reworded.
  EXPECT_EQ(page(api_get_ranked_entries_by_puuid(config(), http(), "EUW1", quiet.puuid)),
            "error: not found");
  // An empty list is a success and is written as "[]", unlike the 404 above.
  answer("/v1/league/entries/by-puuid/NA1/x", {{"status", 200}, {"bodyText", "[]"}});
  EXPECT_EQ(page(api_get_ranked_entries_by_puuid(config(), http(), "NA1", "x")), "[]");
  EXPECT_EQ(paths(), (std::vector<std::string>{
                         "/v1/league/entries/by-puuid/NA1/" + quiet.puuid,
                         "/v1/league/entries/by-puuid/EUW1/" + quiet.puuid,
                         "/v1/league/entries/by-puuid/NA1/x",
                     }));
}

TEST_F(ProxyLookups, MatchHistoryIsPagedAsAsked) {
  const Player blue = player(0);
  // The lower-case region appears as EUW1 in the logged path. The next call passes a start of -1,
  // which is sent as it is: the client does not clamp the paging arguments.
  auto ids = run(api_get_match_ids_by_puuid(config(), http(), "euw1", blue.puuid, 0, 3));
  ASSERT_TRUE(ids) << ids.error();
  ASSERT_EQ(ids->size(), 3u);
  (void)run(api_get_match_ids_by_puuid(config(), http(), "EUW1", blue.puuid, -1, 2));

  auto page_of_five =
      run(api_get_matches_by_puuid(config(), http(), "EUW1", blue.puuid, 0, 5, std::nullopt));
  ASSERT_TRUE(page_of_five) << page_of_five.error();
  ASSERT_EQ(page_of_five->size(), 5u);
  // Both lists start at 0, so their first entries must be the same match; this ties the ids lookup
  // to the one that returns whole matches.
  EXPECT_EQ((*page_of_five)[0].metadata.match_id, (*ids)[0]);
  // The fourth game has no end time at the source.
  const auto written = bj::parse(json::to_text(*page_of_five)).as_array();
  // A missing end time is written as an explicit null, so at() finds the key in either case. Index
  // 3 is the fourth game.
  EXPECT_TRUE(written[3].at("info").at("gameEndTimestamp").is_null());
  EXPECT_TRUE(written[0].at("info").at("gameEndTimestamp").is_int64());
  const auto& participant = written[0].at("info").at("participants").at(0).as_object();
  // Boost.JSON keeps the members of an object in the order of the text, so the count with the
  // first and last key catches a key that was dropped, added or moved to either end.
  EXPECT_EQ(participant.size(), 31u);
  EXPECT_EQ(participant.begin()->key(), "puuid");
  EXPECT_EQ((participant.end() - 1)->key(), "goldEarned");

  auto ranked_flex =
      run(api_get_matches_by_puuid(config(), http(), "EUW1", blue.puuid, 0, 100, 440));
  ASSERT_TRUE(ranked_flex) << ranked_flex.error();
  // Fewer matches than the 100 asked for is a normal answer, not an error.
  EXPECT_EQ(ranked_flex->size(), 5u);
  for (const auto& m : *ranked_flex) EXPECT_EQ(m.info.queue_id, 440);
  // Queue 0 is a filter of its own: it is sent as "queue=0" and gives an empty list here. Only
  // nullopt leaves the parameter out, so the value must not be tested for being non-zero.
  EXPECT_EQ(page(api_get_matches_by_puuid(config(), http(), "EUW1", blue.puuid, 0, 10, 0)), "[]");

  auto one = run(api_get_match_by_id(config(), http(), "euw1", (*ids)[1]));
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(one->metadata.match_id, (*ids)[1]);
  EXPECT_EQ(page(api_get_match_by_id(config(), http(), "EUW1", "EUW1_0")), "error: not found");

  // Seven calls and seven paths: a page of whole matches costs one request, not one for each
  // match.
  const std::string base = "/v1/matches/by-puuid/EUW1/" + blue.puuid;
  EXPECT_EQ(paths(), (std::vector<std::string>{
                         "/v1/matches/ids/by-puuid/EUW1/" + blue.puuid + "?start=0&count=3",
                         "/v1/matches/ids/by-puuid/EUW1/" + blue.puuid + "?start=-1&count=2",
                         base + "?start=0&count=5",
                         base + "?start=0&count=100&queue=440",
                         base + "?start=0&count=10&queue=0",
                         "/v1/matches/EUW1/" + (*ids)[1],
                         "/v1/matches/EUW1/EUW1_0",
                     }));
}

TEST_F(ProxyLookups, BodiesThatAreNotTheRecordFailWithTheReadersWholeText) {
  struct Case {
    std::string body;
    std::string expected;
  };
  // Columns count from 1 within their line. In the duplicate case the first member and its comma
  // end at column 13, so the second "puuid" ends at column 20. In the last case the count starts
  // again after the line break, and the missing key is noticed at the closing brace, column 65. An
  // empty body is reported at column 0.
  const Case cases[] = {
      {"", "decode: EOF while parsing a value at line 1 column 0"},
      {"<html>busy</html>", "decode: expected value at line 1 column 1"},
      {R"({"puuid":"a","puuid":"a","gameName":"b","tagLine":"c"})",
       "decode: duplicate field `puuid` at line 1 column 20"},
      {R"({"puuid":"a","gameName":"b","tagLine":"c","summonerLevel":1.0,"profileIconId":1,)"
       R"("region":"EUW1"})",
       "decode: invalid type: floating point `1.0`, expected i64 at line 1 column 61"},
      {"{\"puuid\":\"a\",\n\"gameName\":\"b\",\"tagLine\":\"c\",\"summonerLevel\":1,"
       "\"profileIconId\":1}",
       "decode: missing field `region` at line 2 column 65"},
  };
  for (const auto& c : cases) {
    proxy().call("DELETE", "/override");
    answer("/v1/find/A/B", {{"status", 200}, {"bodyText", c.body}});
    EXPECT_EQ(page(api_find_summoner(config(), http(), "A", "B")), "error: " + c.expected)
        << c.body;
  }
}

// Provokes nine failures, then compares two views of them: the page gets the full text, while the
// reports must hold neither the player's name, plain or encoded, nor the puuid.
TEST_F(ProxyLookups, TelemetryIsNeverToldThePlayer) {
  const Player blue = player(0);
  const std::string someone = "Some Player";
  // Account lookups: any text with "not found" is reported as a fixed text.
  EXPECT_EQ(page(api_get_riot_account_by_riot_id(config(), http(), someone, "EUW")),
            "error: Player Some Player#EUW not found");
  // Fails in the account step, yet it is reported once and under the summoner lookup's own scope,
  // so the inner step does not send a report of its own.
  EXPECT_EQ(page(api_get_summoner_by_riot_id(config(), http(), "EUW1", someone, "EUW")),
            "error: Player Some Player#EUW not found");
  EXPECT_EQ(page(api_get_summoner_by_riot_id(config(), http(), "KR", "Blue Fox", "EUW")),
            "error: Summoner not found on KR");
  // Here the server's body itself carries the player's name. Since the text contains "not found",
  // the report gets the fixed text and the name stays out of it, although this was a 500.
  answer("/v1/account/by-riot-id/Some%20Player/EUW",
         {{"status", 500}, {"bodyText", "user Some Player not found"}, {"times", 1}});
  EXPECT_EQ(page(api_get_riot_account_by_riot_id(config(), http(), someone, "EUW")),
            "error: proxy error (500): user Some Player not found");
  // Capitals are not "not found".
  answer("/v1/league/entries/by-puuid/EUW1/" + blue.puuid,
         {{"status", 500}, {"bodyText", "Not Found"}, {"times", 1}});
  // The match is case-sensitive, so this text is reported unchanged, status included.
  EXPECT_EQ(page(api_get_ranked_entries_by_puuid(config(), http(), "EUW1", blue.puuid)),
            "error: proxy error (500): Not Found");
  EXPECT_EQ(page(api_get_match_by_id(config(), http(), "EUW1", "EUW1_0")), "error: not found");
  // A broken connection after the account was found: the text names the puuid's URL.
  // Twice: a connection that closes unanswered may be tried once more on a new one.
  answer("/v1/summoner/by-puuid/EUW1/" + blue.puuid, {{"action", "close"}, {"times", 2}});
  // The account request succeeds and the connection then breaks on the summoner request, which is
  // how a puuid gets into an error text.
  const auto broken =
      page(api_get_summoner_by_riot_id(config(), http(), "EUW1", "Blue Fox", "EUW"));
  // The page's text keeps the puuid; the matching report in the list below has <redacted> in its
  // place.
  EXPECT_NE(broken.find("/v1/summoner/by-puuid/EUW1/" + blue.puuid + ")"), std::string::npos)
      << broken;

  // Transport failures name the whole URL to the page, never the key.
  const ProxyConfig unreachable{"https://127.0.0.1:" + std::to_string(closed_port()),
                                config().api_key};
  // The unreachable configuration carries the real key, so the search for the key below has
  // something to find if the text ever included it.
  const std::string refused = page(api_find_summoner(unreachable, http(), someone, "EUW"));
  EXPECT_EQ(refused, "error: error sending request for url (" + unreachable.base_url.value() +
                         "/v1/find/Some%20Player/EUW): connect failed: Connection refused");
  EXPECT_EQ(refused.find(config().api_key.value()), std::string::npos);
  (void)page(api_get_matches_by_puuid(unreachable, http(), "EUW1", blue.puuid, 0, 10, 420));

  // Reports travel through a queue, so the list is complete only after settle() has seen its own
  // marker arrive.
  const auto events = peers().events.settle();
  std::vector<std::pair<std::string, std::string>> reports;
  for (const auto& e : events) {
    reports.emplace_back(text_of(e.properties.at("scope")), testing::exception_value(e));
    const std::string all = bj::serialize(e.properties);
    // The encoded form needs its own search: "Some%20Player" does not contain "Some Player", so a
    // leaked URL would otherwise go unnoticed.
    for (const std::string& secret : {someone, std::string("Some%20Player"), blue.puuid}) {
      EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in " << all;
    }
  }
  const std::string unreachable_url = "error sending request for url (" + *unreachable.base_url;
  using R = std::pair<std::string, std::string>;
  // Comparing the whole list fixes one report per failed lookup, in call order. In URLs the name,
  // the tag and the puuid are redacted, while the region and the paging query stay readable.
  EXPECT_EQ(reports,
            (std::vector<R>{
                {"api_get_riot_account_by_riot_id", "riot account not found"},
                {"api_get_summoner_by_riot_id", "summoner not found"},
                {"api_get_summoner_by_riot_id", "summoner not found"},
                {"api_get_riot_account_by_riot_id", "riot account not found"},
                {"api_get_ranked_entries_by_puuid", "proxy error (500): Not Found"},
                {"api_get_match_by_id", "not found"},
                {"api_get_summoner_by_riot_id",
                 "error sending request for url (" + *config().base_url +
                     "/v1/summoner/by-puuid/EUW1/<redacted>): read failed: stream truncated"},
                {"api_find_summoner", unreachable_url +
                                          "/v1/find/<redacted>/<redacted>): connect failed: "
                                          "Connection refused"},
                {"api_get_matches_by_puuid",
                 unreachable_url +
                     "/v1/matches/by-puuid/EUW1/<redacted>?start=0&count=10&queue=420): connect "
                     "failed: Connection refused"},
            }));
}

}  // namespace
}  // namespace pravik::riot
