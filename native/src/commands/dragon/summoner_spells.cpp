/*
 * Fetches the summoner document for a version and flattens its map into a list;
 * load_summoner_spells passes that fetch to load_cached together with the cache file's name.
 */
#include "commands/dragon/summoner_spells.hpp"

#include <utility>

#include "commands/dragon/cached_json.hpp"
#include "commands/dragon/download.hpp"

namespace pravik::dragon {

// Takes the document by value so that each spell's strings can be moved out of the map. Spells
// come out sorted by member name, not in the document's order.
std::vector<SummonerSpellInfo> summoner_spell_list(SpellResponse document) {
  std::vector<SummonerSpellInfo> spells;
  spells.reserve(document.data.size());
  for (auto& [name, spell] : document.data) spells.push_back(std::move(spell));
  return spells;
}

boost::asio::awaitable<Result<std::vector<SummonerSpellInfo>>> fetch_summoner_spells(
    net::HttpClient client, std::string version) {
  auto document = co_await fetch_document<SpellResponse>(
      std::move(client), StaticService::ddragon, paths::summoner(version), "summoner spells");
  if (!document) co_return std::move(document).take_error();
  co_return summoner_spell_list(std::move(*document));
}

boost::asio::awaitable<Result<std::vector<SummonerSpellInfo>>> load_summoner_spells(
    DragonStateWrapper& state, net::Runtime& runtime) {
  co_return co_await load_cached<std::vector<SummonerSpellInfo>>(
      state, runtime, summoner_spells_file, fetch_summoner_spells);
}

}  // namespace pravik::dragon
