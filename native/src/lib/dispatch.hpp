#pragma once
// The one command handler: matches a page call's name against the command table, answers the
// synchronous commands at once and runs every other one as a task of its own.
#include <boost/json/object.hpp>
#include <span>
#include <string_view>

#include "shell/responder.hpp"
#include "shell/state_registry.hpp"

namespace pravik::net {
class Runtime;
}

namespace pravik {

struct CommandEntry;

struct CommandContext {
  shell::StateRegistry& state;
  net::Runtime& runtime;
};

// True when the name is a command (the call is answered now or by its task); false leaves the
// responder untouched, for the caller to reject.
bool dispatch_command(CommandContext& ctx, std::string_view name, const boost::json::object& args,
                      shell::Responder& responder);
// The same over a table of the caller's.
bool dispatch_command(CommandContext& ctx, std::span<const CommandEntry> table,
                      std::string_view name, const boost::json::object& args,
                      shell::Responder& responder);

// The rejection of a name that matches no command.
std::string command_not_found(std::string_view name);

}  // namespace pravik
