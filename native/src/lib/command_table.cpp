/*
 * Maps command names to the handlers that carry them out. An entry holds either a plain function
 * that answers at once or, after a null in that place, one that returns an awaitable. The handlers
 * written here are thin: they read the arguments they need, take shared state from the registry,
 * call the module that does the work and turn its outcome into a JSON value or an error. Where a
 * command has required arguments and needs state, the handlers that read them here do so first, so
 * a bad argument is reported even when the state is missing.
 */
#include "lib/command_table.hpp"

#include <array>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/dragon/commands.hpp"
#include "commands/lcu/hover_champion.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "commands/lcu/platform_id.hpp"
#include "commands/lcu/set_my_spells.hpp"
#include "commands/lolalytics_scraper/commands.hpp"
#include "commands/perks/apply_rune_page.hpp"
#include "lib/log.hpp"
#include "lib/riot_commands.hpp"
#include "lib/telemetry.hpp"

namespace pravik {
namespace {

// No registered state counts as not connected: the answer is false, not an error.
CommandResult lcu_is_connected(const CommandArgs&, CommandContext& ctx) {
  auto state = ctx.state.get<lcu::LcuState>();
  return boost::json::value(state != nullptr && state->connected());
}

// The registry's handle is a temporary that lives until the whole return expression is done, so
// the raw pointer holds for the call. It can be null, which the called function has to deal with.
CommandResult lcu_get_champ_select_snapshot(const CommandArgs&, CommandContext& ctx) {
  return champ_select::lcu_get_champ_select_snapshot(
      ctx.state.get<champ_select::ChampSelectState>().get());
}

// A missing or unreadable argument returns before the switch is touched, so the earlier setting
// stays. Success has nothing to tell and answers null.
CommandResult telemetry_set_enabled(const CommandArgs& args, CommandContext&) {
  auto enabled = args.req<bool>("enabled");
  if (!enabled) return std::move(enabled).take_error();
  telemetry::set_enabled(*enabled);
  return boost::json::value(nullptr);
}

CommandResult telemetry_set_install_id(const CommandArgs& args, CommandContext&) {
  auto id = args.req<std::string>("id");
  if (!id) return std::move(id).take_error();
  telemetry::set_install_id(std::move(*id));
  return boost::json::value(nullptr);
}

// Both arguments are required whatever the channel. A channel other than "lcu" is accepted,
// changes nothing and still answers null.
CommandResult debug_set_channel(const CommandArgs& args, CommandContext&) {
  auto channel = args.req<std::string>("channel");
  if (!channel) return std::move(channel).take_error();
  auto enabled = args.req<bool>("enabled");
  if (!enabled) return std::move(enabled).take_error();
  // lcu_debug() gives access to the flag itself, so assigning to the call's result sets it.
  if (*channel == "lcu") log::lcu_debug() = *enabled;
  return boost::json::value(nullptr);
}

// A game-data command: the game-data state from the registry, no JSON arguments.
template <dragon::CommandAnswer (*Command)(DragonStateWrapper&, net::Runtime&)>
boost::asio::awaitable<CommandResult> dragon_task(CommandArgs, CommandContext& ctx) {
  // Kept in the coroutine's frame across the co_await, so the handle outlasts the reference given
  // to the command.
  auto state = ctx.state.get<DragonStateWrapper>();
  if (!state) co_return fail("the game-data state is not registered");
  co_return co_await Command(*state, ctx.runtime);
}

// The champion's abilities: its id from the arguments, then the game-data state.
boost::asio::awaitable<CommandResult> dd_get_champion_abilities(CommandArgs args,
                                                                CommandContext& ctx) {
  // Taking args by value copies only a view of the command name and a pointer to the JSON object.
  // Both of those, and ctx, must live until the coroutine has finished.
  auto champion = args.req<std::int64_t>("championId");
  if (!champion) co_return std::move(champion).take_error();
  auto state = ctx.state.get<DragonStateWrapper>();
  if (!state) co_return fail("the game-data state is not registered");
  co_return co_await dragon::dd_get_champion_abilities(*state, ctx.runtime, *champion);
}

// The image command: its descriptor under "asset", read before the game-data state is looked up.
boost::asio::awaitable<CommandResult> dd_get_asset(CommandArgs args, CommandContext& ctx) {
  auto asset = args.req<dragon::AssetRequest>("asset");
  if (!asset) co_return std::move(asset).take_error();
  auto state = ctx.state.get<DragonStateWrapper>();
  if (!state) co_return fail("the game-data state is not registered");
  // The descriptor is not needed here again, so it is moved into the command.
  co_return co_await dragon::dd_get_asset(*state, ctx.runtime, std::move(*asset));
}

// The statistics commands take the key and the shared client from the state registry.
template <lolalytics::Answer (*Command)(CommandArgs, lolalytics::Service)>
boost::asio::awaitable<CommandResult> stats(CommandArgs args, CommandContext& ctx) {
  // This is a plain function, not a coroutine: it returns what the command returns, and the
  // registry is read at the call, not when the result is first awaited. Either handle may be empty
  // if nothing was registered; it is passed on without a check.
  return Command(args, {ctx.state.get<PravikApiKey>(), ctx.state.get<net::HttpClient>()});
}

// The League client commands below share the one LcuState that start-up registers; without it
// no client can be known.
boost::asio::awaitable<CommandResult> lcu_get_platform_id(CommandArgs, CommandContext& ctx) {
  auto state = ctx.state.get<lcu::LcuState>();
  if (!state) co_return fail(std::string(lcu::not_connected));
  // Awaited into a local first because the outcome needs converting: an error is passed on as it
  // is, a platform id is wrapped as a JSON string.
  auto id = co_await lcu::lcu_get_platform_id(*state);
  if (!id) co_return std::move(id).take_error();
  co_return boost::json::value(std::move(*id));
}

boost::asio::awaitable<CommandResult> lcu_apply_rune_page(CommandArgs args, CommandContext& ctx) {
  // The whole request sits under the single key "args", so a page that cannot be read gives an
  // error that begins "invalid args `args` for command".
  auto page = args.req<perks::ApplyRunePageArgs>("args");
  if (!page) co_return std::move(page).take_error();
  auto state = ctx.state.get<lcu::LcuState>();
  if (!state) co_return fail(std::string(lcu::not_connected));
  auto applied = co_await perks::lcu_apply_rune_page(*state, std::move(*page));
  if (!applied) co_return std::move(applied).take_error();
  co_return json::to_value(*applied);
}

boost::asio::awaitable<CommandResult> lcu_set_my_spells(CommandArgs args, CommandContext& ctx) {
  // The ids are read in order and the first failure returns, so when both are bad only spell1Id is
  // reported.
  auto spell1 = args.req<std::int32_t>("spell1Id");
  if (!spell1) co_return std::move(spell1).take_error();
  auto spell2 = args.req<std::int32_t>("spell2Id");
  if (!spell2) co_return std::move(spell2).take_error();
  auto state = ctx.state.get<lcu::LcuState>();
  if (!state) co_return fail(std::string(lcu::not_connected));
  auto set = co_await lcu::lcu_set_my_spells(*state, *spell1, *spell2);
  // Success carries no data for the page, so only the error is looked at and the answer is null.
  if (!set) co_return std::move(set).take_error();
  co_return boost::json::value(nullptr);
}

boost::asio::awaitable<CommandResult> lcu_hover_champion(CommandArgs args, CommandContext& ctx) {
  // The id is read as a 32-bit integer here, while the abilities command above reads the same key
  // as a 64-bit one.
  auto champion = args.req<std::int32_t>("championId");
  if (!champion) co_return std::move(champion).take_error();
  auto state = ctx.state.get<lcu::LcuState>();
  if (!state) co_return fail(std::string(lcu::not_connected));
  auto hovered = co_await lcu::lcu_hover_champion(*state, *champion);
  if (!hovered) co_return std::move(hovered).take_error();
  co_return boost::json::value(nullptr);
}

// The array's length is deduced, so a new command needs only its own line. The first five entries
// answer at once and leave the third field at its default; the rest must keep the nullptr, or
// their handler would land in the wrong field. Each use of dragon_task or stats makes a separate
// function with the common signature, which is how commands with other parameters fit in.
constexpr std::array table = {
    CommandEntry{"lcu_is_connected", lcu_is_connected},
    CommandEntry{"lcu_get_champ_select_snapshot", lcu_get_champ_select_snapshot},
    CommandEntry{"telemetry_set_enabled", telemetry_set_enabled},
    CommandEntry{"telemetry_set_install_id", telemetry_set_install_id},
    CommandEntry{"debug_set_channel", debug_set_channel},
    CommandEntry{"lcu_get_current_summoner", nullptr, riot_commands::lcu_get_current_summoner},
    CommandEntry{"lcu_get_summoner_by_riot_id", nullptr,
                 riot_commands::lcu_get_summoner_by_riot_id},
    CommandEntry{"api_get_riot_account_by_riot_id", nullptr,
                 riot_commands::api_get_riot_account_by_riot_id},
    CommandEntry{"api_get_summoner_by_riot_id", nullptr,
                 riot_commands::api_get_summoner_by_riot_id},
    CommandEntry{"api_find_summoner", nullptr, riot_commands::api_find_summoner},
    CommandEntry{"api_get_ranked_entries_by_puuid", nullptr,
                 riot_commands::api_get_ranked_entries_by_puuid},
    CommandEntry{"api_get_match_ids_by_puuid", nullptr, riot_commands::api_get_match_ids_by_puuid},
    CommandEntry{"api_get_match_by_id", nullptr, riot_commands::api_get_match_by_id},
    CommandEntry{"api_get_matches_by_puuid", nullptr, riot_commands::api_get_matches_by_puuid},
    CommandEntry{"dd_get_version", nullptr, dragon_task<dragon::dd_get_version>},
    CommandEntry{"dd_check_update", nullptr, dragon_task<dragon::dd_check_update>},
    CommandEntry{"dd_clear_cache", nullptr, dragon_task<dragon::dd_clear_cache>},
    CommandEntry{"dd_get_queues", nullptr, dragon_task<dragon::dd_get_queues>},
    CommandEntry{"dd_get_items", nullptr, dragon_task<dragon::dd_get_items>},
    CommandEntry{"dd_get_summoner_spells", nullptr, dragon_task<dragon::dd_get_summoner_spells>},
    CommandEntry{"dd_get_runes", nullptr, dragon_task<dragon::dd_get_runes>},
    CommandEntry{"dd_get_rune_trees", nullptr, dragon_task<dragon::dd_get_rune_trees>},
    CommandEntry{"dd_get_champion_abilities", nullptr, dd_get_champion_abilities},
    CommandEntry{"dd_get_asset", nullptr, dd_get_asset},
    CommandEntry{"lolalytics_get_tierlist", nullptr, stats<lolalytics::lolalytics_get_tierlist>},
    CommandEntry{"lolalytics_list_champions", nullptr,
                 stats<lolalytics::lolalytics_list_champions>},
    CommandEntry{"lolalytics_get_champion", nullptr, stats<lolalytics::lolalytics_get_champion>},
    CommandEntry{"lolalytics_get_champion_build", nullptr,
                 stats<lolalytics::lolalytics_get_champion_build>},
    CommandEntry{"lolalytics_get_champion_counters", nullptr,
                 stats<lolalytics::lolalytics_get_champion_counters>},
    CommandEntry{"lolalytics_get_opponent_build", nullptr,
                 stats<lolalytics::lolalytics_get_opponent_build>},
    CommandEntry{"lolalytics_get_champion_synergy", nullptr,
                 stats<lolalytics::lolalytics_get_champion_synergy>},
    CommandEntry{"lcu_get_platform_id", nullptr, lcu_get_platform_id},
    CommandEntry{"lcu_apply_rune_page", nullptr, lcu_apply_rune_page},
    CommandEntry{"lcu_set_my_spells", nullptr, lcu_set_my_spells},
    CommandEntry{"lcu_hover_champion", nullptr, lcu_hover_champion},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run and nothing is copied.
std::span<const CommandEntry> command_table() {
  return table;
}

}  // namespace pravik
