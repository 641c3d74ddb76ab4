#pragma once
// The game-data commands of the page. Each one reports its failure with report_err under its
// own name and answers the same text; on success it answers JSON.
#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include <cstdint>

#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "common/result.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

using CommandAnswer = boost::asio::awaitable<Result<boost::json::value>>;

CommandAnswer dd_get_version(DragonStateWrapper& state, net::Runtime& runtime);   // the version
CommandAnswer dd_check_update(DragonStateWrapper& state, net::Runtime& runtime);  // true: new
CommandAnswer dd_clear_cache(DragonStateWrapper& state, net::Runtime& runtime);   // null
CommandAnswer dd_get_queues(DragonStateWrapper& state, net::Runtime& runtime);    // the list
CommandAnswer dd_get_items(DragonStateWrapper& state, net::Runtime& runtime);
CommandAnswer dd_get_summoner_spells(DragonStateWrapper& state, net::Runtime& runtime);
CommandAnswer dd_get_rune_trees(DragonStateWrapper& state, net::Runtime& runtime);
CommandAnswer dd_get_runes(DragonStateWrapper& state, net::Runtime& runtime);  // trees, flat
CommandAnswer dd_get_champion_abilities(DragonStateWrapper& state, net::Runtime& runtime,
                                        std::int64_t champion_id);
// The absolute path of the image's cache file, downloaded first when missing.
CommandAnswer dd_get_asset(DragonStateWrapper& state, net::Runtime& runtime, AssetRequest asset);

}  // namespace pravik::dragon
