#pragma once
// The command table: every command by its exact name, how it runs, and its handler.
#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>
#include <span>
#include <string_view>

#include "common/result.hpp"
#include "lib/command_args.hpp"
#include "lib/dispatch.hpp"

namespace pravik {

using CommandResult = Result<boost::json::value>;
using SyncCommand = CommandResult (*)(const CommandArgs& args, CommandContext& ctx);
// Reads its arguments itself, inside the task, so a slow argument never holds the main thread.
using TaskCommand = boost::asio::awaitable<CommandResult> (*)(CommandArgs args,
                                                              CommandContext& ctx);

struct CommandEntry {
  std::string_view name;
  SyncCommand sync = nullptr;
  TaskCommand task = nullptr;
};

std::span<const CommandEntry> command_table();

}  // namespace pravik
