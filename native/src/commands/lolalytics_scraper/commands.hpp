#pragma once
// The seven statistics commands: each reads its arguments, builds one path of the statistics
// service and answers with get_json's value or error text (stats_client.hpp). Arguments are read
// in the order below; the first that cannot be read ends the call with the command layer's text,
// before anything is sent or reported.
//
//   lolalytics_get_tierlist           tier, region, lane?        /tierlist{query}
//   lolalytics_list_champions         -                          /champions
//   lolalytics_get_champion           slug; queue, tier, region, lane?
//                                                                /champion/{slug}{query}
//   lolalytics_get_champion_build     slug; tier, region, lane?  /champion/{slug}/build{query}
//   lolalytics_get_opponent_build     request: OpponentBuildRequest
//                                     /champion/{slug}/vs/{opponent}/build?tier&region&lane&vslane&patch
//   lolalytics_get_champion_synergy   request: ChampionSynergyRequest
//                                     /champion/{slug}/synergy?tier&region&lane&patch
//   lolalytics_get_champion_counters  slug; tier, region, lane?  /champion/{slug}/counters{query}
//
// "?" marks optional texts (absent or null: left out of the query). Filter values go to the
// service unchanged; slug and opponent become one percent-encoded path segment each.
#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include <string>

#include "commands/lolalytics_scraper/stats_client.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"
#include "lib/command_args.hpp"

namespace pravik::lolalytics {

// Sent by the page under "request": an object by key, or an array of all seven values in this
// order. Every field is a required string; an empty patch is sent as "patch=".
struct OpponentBuildRequest {
  std::string slug;
  std::string opponent;
  std::string tier;
  std::string region;
  std::string lane;
  std::string opponent_lane;  // "opponentLane", sent as "vslane"
  std::string patch;
};
constexpr auto json_record(json::tag<OpponentBuildRequest>) {
  using R = OpponentBuildRequest;
  return json::record("struct OpponentBuildRequest", json::Form::object_or_full_array,
                      json::req("slug", &R::slug), json::req("opponent", &R::opponent),
                      json::req("tier", &R::tier), json::req("region", &R::region),
                      json::req("lane", &R::lane), json::req("opponentLane", &R::opponent_lane),
                      json::req("patch", &R::patch));
}

// The same for the synergy command, five values.
struct ChampionSynergyRequest {
  std::string slug;
  std::string tier;
  std::string region;
  std::string lane;
  std::string patch;
};
constexpr auto json_record(json::tag<ChampionSynergyRequest>) {
  using R = ChampionSynergyRequest;
  return json::record("struct ChampionSynergyRequest", json::Form::object_or_full_array,
                      json::req("slug", &R::slug), json::req("tier", &R::tier),
                      json::req("region", &R::region), json::req("lane", &R::lane),
                      json::req("patch", &R::patch));
}

using Answer = boost::asio::awaitable<Result<boost::json::value>>;

Answer lolalytics_get_tierlist(CommandArgs args, Service service);
Answer lolalytics_list_champions(CommandArgs args, Service service);
Answer lolalytics_get_champion(CommandArgs args, Service service);
Answer lolalytics_get_champion_build(CommandArgs args, Service service);
Answer lolalytics_get_opponent_build(CommandArgs args, Service service);
Answer lolalytics_get_champion_synergy(CommandArgs args, Service service);
Answer lolalytics_get_champion_counters(CommandArgs args, Service service);

}  // namespace pravik::lolalytics
