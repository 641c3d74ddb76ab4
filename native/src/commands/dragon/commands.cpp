/*
 * Turns the result of each game-data loader into the JSON answer of its command. Every dd_
 * function here only hands its own name and the loader's awaitable to one shared coroutine, which
 * awaits the result, then either reports and returns the error or converts the value. That
 * coroutine starts only when the returned awaitable is awaited, so state and runtime, passed on by
 * reference, must outlive that wait.
 */
#include "commands/dragon/commands.hpp"

#include <string_view>
#include <type_traits>
#include <utility>

#include "commands/dragon/asset_fetch.hpp"
#include "commands/dragon/champion_abilities.hpp"
#include "commands/dragon/items.hpp"
#include "commands/dragon/queues.hpp"
#include "commands/dragon/runes.hpp"
#include "commands/dragon/summoner_spells.hpp"
#include "commands/dragon/version.hpp"
#include "json/strict.hpp"
#include "lib/telemetry.hpp"

namespace pravik::dragon {

namespace {

// Runs the command's body, reports its failure under the command's name, answers JSON.
template <class T>
CommandAnswer answer(std::string_view command, boost::asio::awaitable<Result<T>> body) {
  // An awaitable is single use and is awaited as an rvalue; body is a by-value parameter, so it
  // lives in this coroutine's frame meanwhile.
  auto result = co_await std::move(body);
  if (!result) {
    // The report comes first because the next line gives the result up as an rvalue.
    telemetry::report_err(command, result.error());
    co_return std::move(result).take_error();
  }
  // A Result<void> holds no value to convert, so its success is null; the branch is chosen at
  // compile time, as *result could not be passed to to_value for void.
  if constexpr (std::is_void_v<T>) {
    co_return boost::json::value(nullptr);
  } else {
    co_return json::to_value(*result);
  }
}

}  // namespace

CommandAnswer dd_get_version(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_get_version", resolve_version(state, runtime));
}

CommandAnswer dd_check_update(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_check_update", inner_dd_check_update(state, runtime));
}

CommandAnswer dd_clear_cache(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_clear_cache", inner_dd_clear_cache(state, runtime));
}

CommandAnswer dd_get_queues(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_get_queues", load_queues(state, runtime));
}

CommandAnswer dd_get_items(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_get_items", load_items(state, runtime));
}

CommandAnswer dd_get_summoner_spells(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_get_summoner_spells", load_summoner_spells(state, runtime));
}

CommandAnswer dd_get_rune_trees(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_get_rune_trees", load_rune_trees(state, runtime));
}

CommandAnswer dd_get_runes(DragonStateWrapper& state, net::Runtime& runtime) {
  return answer("dd_get_runes", load_runes(state, runtime));
}

CommandAnswer dd_get_champion_abilities(DragonStateWrapper& state, net::Runtime& runtime,
                                        std::int64_t champion_id) {
  return answer("dd_get_champion_abilities", load_champion_abilities(state, runtime, champion_id));
}

CommandAnswer dd_get_asset(DragonStateWrapper& state, net::Runtime& runtime, AssetRequest asset) {
  return answer("dd_get_asset", get_asset(state, runtime, std::move(asset)));
}

}  // namespace pravik::dragon
