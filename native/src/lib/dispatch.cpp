/*
 * Finds a command by name and runs it down one of two paths: a sync handler is called and answered
 * before dispatch returns, while a task handler is spawned on the runtime inside run_task, which
 * answers when it ends. On both paths a thrown exception becomes an error result, so the responder
 * still gets an answer.
 */
#include "lib/dispatch.hpp"

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <memory>
#include <string>

#include "lib/command_table.hpp"
#include "lib/crash.hpp"
#include "net/runtime.hpp"

namespace pravik {
namespace {

// A command that throws still answers its call; the fault is reported like a crash.
std::string crashed(std::string_view name, const std::exception_ptr& e) {
  crash::report_exception(e, name);
  return "command " + std::string(name) + " failed: " + crash::describe(e);
}

// The first entry wins on a duplicate name. The pointer leads into the caller's table, which must
// outlive a task started from it.
const CommandEntry* find(std::span<const CommandEntry> table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

boost::asio::awaitable<void> run_task(const CommandEntry* entry, boost::json::object args,
                                      CommandContext& ctx, shell::Responder responder) {
  CommandResult result = fail("");
  try {
    result = co_await entry->task(CommandArgs(entry->name, args), ctx);
  } catch (...) {
    result = fail(crashed(entry->name, std::current_exception()));
  }
  responder.answer(std::move(result));
}

}  // namespace

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

bool dispatch_command(CommandContext& ctx, std::string_view name, const boost::json::object& args,
                      shell::Responder& responder) {
  return dispatch_command(ctx, command_table(), name, args, responder);
}

bool dispatch_command(CommandContext& ctx, std::span<const CommandEntry> table,
                      std::string_view name, const boost::json::object& args,
                      shell::Responder& responder) {
  const CommandEntry* entry = find(table, name);
  if (entry == nullptr) return false;
  if (entry->sync != nullptr) {
    CommandResult result = fail("");
    try {
      result = entry->sync(CommandArgs(entry->name, args), ctx);
    } catch (...) {
      result = fail(crashed(entry->name, std::current_exception()));
    }
    responder.answer(std::move(result));
    return true;
  }
  // The task gets its own copy of args, as it may outlive this call, but holds ctx by reference.
  // The caller's responder is moved from.
  ctx.runtime.spawn(run_task(entry, args, ctx, std::move(responder)));
  return true;
}

}  // namespace pravik
