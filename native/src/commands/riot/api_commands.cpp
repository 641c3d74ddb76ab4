// The seven lookups through the proxy.
#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "commands/riot/commands.hpp"
#include "commands/riot/proxy_client.hpp"
#include "commands/riot/redact.hpp"
#include "common/encode.hpp"
#include "lib/telemetry.hpp"

namespace pravik::riot {
namespace {

// Changes the ASCII letters a to z and nothing else, whatever the locale, so the bytes of
// multi-byte UTF-8 characters pass through untouched.
std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return out;
}

// Callers may give the region in either case: "euw1" and "EUW1" lead to the same path.
std::string region_segment(std::string_view region) {
  return encode(upper(region));
}

// Opens the query, so anything added after it has to begin with "&". The numbers are sent as
// given, without a range check: 0 and 20 give "?start=0&count=20".
std::string paging(std::int32_t start, std::int32_t count) {
  return "?start=" + std::to_string(start) + "&count=" + std::to_string(count);
}

// Takes the whole Result, so a caller can pass on a reply without testing it first. A request
// error comes out unchanged; the "decode: " prefix marks a body that arrived but did not fit the
// record.
template <class T>
Result<T> decode(Result<std::string> body) {
  if (!body) return std::move(body).take_error();
  auto record = json::parse<T>(*body);
  if (!record) return fail("decode: " + record.error());
  return record;
}

// A failure goes to telemetry once, under the command's name, without the player: the encoded
// values in `identifying` are cut out of any URL in the text, and the two account commands send
// a fixed text in place of any that says "not found", which may quote the Riot ID.
template <class T>
Result<T> reported(std::string_view command, Result<T> result,
                   std::span<const std::string> identifying, std::string_view not_found_text = {}) {
  if (!result) {
    const std::string& text = result.error();
    // An empty not_found_text turns the replacement off. The match is on a part of the text, so
    // longer messages that contain "not found" are replaced as well.
    const bool replaced = !not_found_text.empty() && text.find("not found") != std::string::npos;
    telemetry::report_err(
        command, replaced ? std::string(not_found_text) : redact_values(text, identifying));
  }
  // The caller gets the error in its original wording; the cutting and replacing affect the
  // telemetry copy alone.
  return result;
}

// Two requests in a row: the Riot ID gives the account, and the account's puuid gives the
// summoner. The caller owns `identifying` and reads it after this ends, whichever way it ends. The
// views and references stay valid because the caller awaits this at once, with the strings in its
// own frame.
Lookup<SummonerProfile> inner_api_get_summoner_by_riot_id(
    const ProxyConfig& proxy, const net::HttpClient& http, std::string_view region,
    std::string_view game_name, std::string_view tag_line, std::vector<std::string>& identifying) {
  auto account = co_await fetch_riot_account(proxy, http, game_name, tag_line);
  if (!account) co_return std::move(account).take_error();

  const std::string upper_region = upper(region);
  const std::string puuid = encode(account->puuid);
  // Added before the request whose URL carries it, so that an error text quoting that URL can have
  // the puuid cut out too. It is stored encoded, just as it stands in the path.
  identifying.push_back(puuid);
  auto body = co_await proxy_get_text(
      proxy, http, "/v1/summoner/by-puuid/" + encode(upper_region) + "/" + puuid);
  // Only the proxy's exact "not found" is reworded, for example to "Summoner not found on EUW1";
  // any other error goes through decode as it is.
  if (!body && body.error() == "not found") co_return fail("Summoner not found on " + upper_region);
  auto summoner = decode<SummonerResponse>(std::move(body));
  if (!summoner) co_return std::move(summoner).take_error();
  // Name and tag are taken from the account reply, not from what the caller typed.
  co_return SummonerProfile{
      .puuid = std::move(account->puuid),
      .game_name = std::move(account->game_name),
      .tag_line = std::move(account->tag_line),
      .summoner_level = summoner->summoner_level,
      .profile_icon_id = summoner->profile_icon_id,
  };
}

}  // namespace

// As in the other lookups, the strings are taken by value and live in the coroutine's frame, while
// proxy and http are references that the caller must keep alive until the lookup has finished.
Lookup<RiotAccount> api_get_riot_account_by_riot_id(const ProxyConfig& proxy,
                                                    const net::HttpClient& http,
                                                    std::string game_name, std::string tag_line) {
  auto account = co_await fetch_riot_account(proxy, http, game_name, tag_line);
  const std::string identifying[] = {encode(game_name), encode(tag_line)};
  co_return reported("api_get_riot_account_by_riot_id", std::move(account), identifying,
                     "riot account not found");
}

Lookup<SummonerProfile> api_get_summoner_by_riot_id(const ProxyConfig& proxy,
                                                    const net::HttpClient& http, std::string region,
                                                    std::string game_name, std::string tag_line) {
  // A vector, not an array as in the other lookups, because the inner call appends the puuid once
  // the account is known: two values if the account lookup fails, three after it.
  std::vector<std::string> identifying = {encode(game_name), encode(tag_line)};
  auto profile = co_await inner_api_get_summoner_by_riot_id(proxy, http, region, game_name,
                                                            tag_line, identifying);
  // The span over the vector is made only now, after the await, since the append may have moved
  // the vector's storage.
  co_return reported("api_get_summoner_by_riot_id", std::move(profile), identifying,
                     "summoner not found");
}

Lookup<FoundSummoner> api_find_summoner(const ProxyConfig& proxy, const net::HttpClient& http,
                                        std::string game_name, std::string tag_line) {
  // The same encoded strings build the path and are cut out of the report, so the two cannot
  // differ.
  const std::string identifying[] = {encode(game_name), encode(tag_line)};
  auto body =
      co_await proxy_get_text(proxy, http, "/v1/find/" + identifying[0] + "/" + identifying[1]);
  // Reworded before decode, which passes an error on untouched. The new text names no player, so
  // no not_found_text is given below.
  if (!body && body.error() == "not found") body = fail("Summoner not found on any region");
  co_return reported("api_find_summoner", decode<FoundSummoner>(std::move(body)), identifying);
}

Lookup<std::vector<RankedEntry>> api_get_ranked_entries_by_puuid(const ProxyConfig& proxy,
                                                                 const net::HttpClient& http,
                                                                 std::string region,
                                                                 std::string puuid) {
  // Here the puuid is the one value that identifies the player; the region stays readable in a
  // report.
  const std::string identifying[] = {encode(puuid)};
  auto body = co_await proxy_get_text(
      proxy, http, "/v1/league/entries/by-puuid/" + region_segment(region) + "/" + identifying[0]);
  co_return reported("api_get_ranked_entries_by_puuid",
                     decode<std::vector<RankedEntry>>(std::move(body)), identifying);
}

Lookup<std::vector<std::string>> api_get_match_ids_by_puuid(const ProxyConfig& proxy,
                                                            const net::HttpClient& http,
                                                            std::string region, std::string puuid,
                                                            std::int32_t start,
                                                            std::int32_t count) {
  const std::string identifying[] = {encode(puuid)};
  // The paging comes after the last segment because it starts the query; start 20 and count 10 ask
  // for "?start=20&count=10".
  auto body = co_await proxy_get_text(proxy, http,
                                      "/v1/matches/ids/by-puuid/" + region_segment(region) + "/" +
                                          identifying[0] + paging(start, count));
  co_return reported("api_get_match_ids_by_puuid",
                     decode<std::vector<std::string>>(std::move(body)), identifying);
}

Lookup<MatchDto> api_get_match_by_id(const ProxyConfig& proxy, const net::HttpClient& http,
                                     std::string region, std::string match_id) {
  auto body = co_await proxy_get_text(
      proxy, http, "/v1/matches/" + region_segment(region) + "/" + encode(match_id));
  // The path holds a region and a match id but neither Riot ID nor puuid, so there is nothing to
  // cut out and the list is empty.
  co_return reported("api_get_match_by_id", decode<MatchDto>(std::move(body)), {});
}

Lookup<std::vector<MatchDto>> api_get_matches_by_puuid(const ProxyConfig& proxy,
                                                       const net::HttpClient& http,
                                                       std::string region, std::string puuid,
                                                       std::int32_t start, std::int32_t count,
                                                       std::optional<std::int32_t> queue) {
  const std::string identifying[] = {encode(puuid)};
  std::string path = "/v1/matches/by-puuid/" + region_segment(region) + "/" + identifying[0] +
                     paging(start, count);
  // The test is for presence, not for a non-zero value, so queue 0 is sent as well. With start 0,
  // count 10 and queue 420 the query is "?start=0&count=10&queue=420"; without a queue it ends
  // after the count.
  if (queue) path += "&queue=" + std::to_string(*queue);
  auto body = co_await proxy_get_text(proxy, http, std::move(path));
  co_return reported("api_get_matches_by_puuid", decode<std::vector<MatchDto>>(std::move(body)),
                     identifying);
}

}  // namespace pravik::riot
