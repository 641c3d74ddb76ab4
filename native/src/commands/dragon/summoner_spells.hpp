#pragma once
// The summoner spell list of the current game-data version, from the static-data CDN's summoner
// document, through the cache-first loader. Spells of every mode stay in the list; the texts
// pass through as the document gives them ("key" stays text).
#include <boost/asio/awaitable.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dragon/dragon_state.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

// One spell as the page receives it, the cache file holds it and the document lists it under
// "data" (the member name it stands under there is not kept).
struct SummonerSpellInfo {
  std::string key;
  std::string id;
  std::string name;
  std::string description;
  std::vector<std::string> modes;

  bool operator==(const SummonerSpellInfo&) const = default;
};

constexpr auto json_record(json::tag<SummonerSpellInfo>) {
  return json::record("struct SummonerSpellInfo", json::req("key", &SummonerSpellInfo::key),
                      json::req("id", &SummonerSpellInfo::id),
                      json::req("name", &SummonerSpellInfo::name),
                      json::req("description", &SummonerSpellInfo::description),
                      json::req("modes", &SummonerSpellInfo::modes));
}

struct SpellResponse {
  std::map<std::string, SummonerSpellInfo> data;  // of one key given twice, the later stays
};

constexpr auto json_record(json::tag<SpellResponse>) {
  return json::record("struct SpellResponse", json::req("data", &SpellResponse::data));
}

inline constexpr std::string_view summoner_spells_file =
    "ddragon/versioned/summoner_spells-v3.json";

// Every spell of "data", in the map's order.
std::vector<SummonerSpellInfo> summoner_spell_list(SpellResponse document);

// GET /cdn/{version}/data/en_US/summoner.json on the CDN ("Failed to fetch summoner spells: {}",
// "Failed to parse summoner spells: {}"), read whatever the status.
boost::asio::awaitable<Result<std::vector<SummonerSpellInfo>>> fetch_summoner_spells(
    net::HttpClient client, std::string version);

boost::asio::awaitable<Result<std::vector<SummonerSpellInfo>>> load_summoner_spells(
    DragonStateWrapper& state, net::Runtime& runtime);

}  // namespace pravik::dragon
