#pragma once
// The player lookup commands: seven through the lookup proxy, two through the League Client.
// Each makes at most two requests one after the other, reports a failure once to telemetry under
// its own name (a copy without the player's name or puuid) and hands the page the whole text.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/lcu/lcu_state.hpp"
#include "commands/riot/proxy_config.hpp"
#include "commands/riot/records.hpp"
#include "common/result.hpp"
#include "net/http_client.hpp"

namespace pravik::riot {

template <class T>
using Lookup = boost::asio::awaitable<Result<T>>;

// Region arguments are platform ids in any letter case; they are sent upper-cased.

Lookup<RiotAccount> api_get_riot_account_by_riot_id(const ProxyConfig& proxy,
                                                    const net::HttpClient& http,
                                                    std::string game_name, std::string tag_line);

// The account, then its summoner on that region: "Summoner not found on {REGION}".
Lookup<SummonerProfile> api_get_summoner_by_riot_id(const ProxyConfig& proxy,
                                                    const net::HttpClient& http, std::string region,
                                                    std::string game_name, std::string tag_line);

// The proxy searches the regions itself: "Summoner not found on any region".
Lookup<FoundSummoner> api_find_summoner(const ProxyConfig& proxy, const net::HttpClient& http,
                                        std::string game_name, std::string tag_line);

Lookup<std::vector<RankedEntry>> api_get_ranked_entries_by_puuid(const ProxyConfig& proxy,
                                                                 const net::HttpClient& http,
                                                                 std::string region,
                                                                 std::string puuid);

Lookup<std::vector<std::string>> api_get_match_ids_by_puuid(const ProxyConfig& proxy,
                                                            const net::HttpClient& http,
                                                            std::string region, std::string puuid,
                                                            std::int32_t start, std::int32_t count);

Lookup<MatchDto> api_get_match_by_id(const ProxyConfig& proxy, const net::HttpClient& http,
                                     std::string region, std::string match_id);

// No queue: every queue.
Lookup<std::vector<MatchDto>> api_get_matches_by_puuid(const ProxyConfig& proxy,
                                                       const net::HttpClient& http,
                                                       std::string region, std::string puuid,
                                                       std::int32_t start, std::int32_t count,
                                                       std::optional<std::int32_t> queue);

// The alias lookup, then the summoner by the puuid it gave.
Lookup<SummonerProfile> lcu_get_summoner_by_riot_id(const lcu::LcuState& state,
                                                    std::string game_name, std::string tag_line);

// "LCU summoner not ready" while the logged-in summoner has no puuid or no name yet.
Lookup<SummonerProfile> lcu_get_current_summoner(const lcu::LcuState& state);

}  // namespace pravik::riot
