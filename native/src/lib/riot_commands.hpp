#pragma once
// The player lookup commands as the command table runs them: their state and named arguments
// taken from the call, then the lookup of commands/riot.
#include <boost/asio/awaitable.hpp>

#include "lib/command_table.hpp"

namespace pravik::riot_commands {

using Task = boost::asio::awaitable<CommandResult>;

Task api_get_riot_account_by_riot_id(CommandArgs args, CommandContext& ctx);
Task api_get_summoner_by_riot_id(CommandArgs args, CommandContext& ctx);
Task api_find_summoner(CommandArgs args, CommandContext& ctx);
Task api_get_ranked_entries_by_puuid(CommandArgs args, CommandContext& ctx);
Task api_get_match_ids_by_puuid(CommandArgs args, CommandContext& ctx);
Task api_get_match_by_id(CommandArgs args, CommandContext& ctx);
Task api_get_matches_by_puuid(CommandArgs args, CommandContext& ctx);
Task lcu_get_summoner_by_riot_id(CommandArgs args, CommandContext& ctx);
Task lcu_get_current_summoner(CommandArgs args, CommandContext& ctx);

}  // namespace pravik::riot_commands
