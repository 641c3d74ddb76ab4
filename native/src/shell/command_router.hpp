#pragma once

#include <boost/json/object.hpp>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/permissions.hpp"
#include "shell/responder.hpp"
#include "shell/result.hpp"

namespace pravik::shell {

// Handles one page call on the main thread. A synchronous handler answers before it returns; an
// asynchronous one moves the responder to another thread.
using CommandHandler =
    std::function<void(const std::string& name, boost::json::object args, Responder responder)>;

// One call as the page sends it: {"cmd": name, "args": {...}}; missing args become {}.
struct Invocation {
  std::string name;
  boost::json::object args;
};

// Refusals: "malformed command message: " and the JSON reader's reason with its place (or "not an
// object"), "command message without a name", "arguments of {name} are not an object".
Result<Invocation> parse_invocation(std::string_view message);

// Routes calls: "plugin:<plugin>|<command>" to that plug-in's handler (with the command part as
// the name), every other name to the application's handler. A plug-in call runs only when the
// permissions grant it to the caller; the application's own commands are not checked.
class CommandRouter {
 public:
  void set_handler(CommandHandler handler) { handler_ = std::move(handler); }
  void set_permissions(Permissions permissions) { permissions_ = std::move(permissions); }
  Result<void> add_plugin(std::string plugin, CommandHandler handler);
  void dispatch(Invocation invocation, Responder responder, const Caller& caller) const;

 private:
  CommandHandler handler_;
  Permissions permissions_;
  std::map<std::string, CommandHandler, std::less<>> plugins_;
};

}  // namespace pravik::shell
