#include "shell/command_router.hpp"

#include "json/strict.hpp"

namespace pravik::shell {

// A key given twice anywhere refuses the message: no argument is silently taken from one of two.
// The reader's reason goes with the refusal, so that a page author sees what was wrong.
Result<Invocation> parse_invocation(std::string_view message) {
  constexpr std::string_view malformed = "malformed command message: ";
  auto parsed = json::parse_strict(message);
  if (!parsed) return fail(std::string(malformed) + parsed.error());
  auto* object = parsed->if_object();
  if (!object) return fail(std::string(malformed) + "not an object");
  const auto* name = object->if_contains("cmd");
  // An empty name is a name like any other: the command table answers that it is not found.
  if (!name || !name->is_string()) return fail("command message without a name");
  Invocation invocation{std::string(name->get_string()), {}};
  if (auto* args = object->if_contains("args"); args && !args->is_null()) {
    if (!args->is_object()) return fail("arguments of " + invocation.name + " are not an object");
    invocation.args = std::move(args->get_object());
  }
  return invocation;
}

Result<void> CommandRouter::add_plugin(std::string plugin, CommandHandler handler) {
  if (plugin.empty() || plugin.find('|') != std::string::npos) return fail("invalid plug-in name");
  if (!plugins_.emplace(plugin, std::move(handler)).second) {
    return fail("plug-in " + plugin + " is already registered");
  }
  return {};
}

void CommandRouter::dispatch(Invocation invocation, Responder responder,
                             const Caller& caller) const {
  constexpr std::string_view prefix = "plugin:";
  std::string_view name = invocation.name;
  if (name.starts_with(prefix)) {
    if (auto allowed = permissions_.check_command(caller, name); !allowed) {
      responder.reject(allowed.error());
      return;
    }
    const auto bar = name.find('|');
    if (bar != std::string_view::npos) {
      auto it = plugins_.find(name.substr(prefix.size(), bar - prefix.size()));
      if (it != plugins_.end() && it->second) {
        std::string command(name.substr(bar + 1));
        it->second(command, std::move(invocation.args), std::move(responder));
        return;
      }
    }
    responder.reject("unknown command: " + invocation.name);
    return;
  }
  if (!handler_) {
    responder.reject("unknown command: " + invocation.name);
    return;
  }
  handler_(invocation.name, std::move(invocation.args), std::move(responder));
}

}  // namespace pravik::shell
