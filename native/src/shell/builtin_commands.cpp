/*
 * Answers the shell's own "app" and "window" commands. Registration puts one handler per plug-in
 * on the router; each passes the bare command name and the responder to a function that picks the
 * action by name. Both read the core when a call arrives, not at registration.
 */
#include "shell/builtin_commands.hpp"

#include "shell/core.hpp"
#include "shell/web_window.hpp"

namespace pravik::shell {
namespace {

void app_command(const Core& core, const std::string& name, Responder responder) {
  if (name == "version") return responder.resolve(boost::json::string(core.config.version));
  if (name == "name") return responder.resolve(boost::json::string(core.config.name));
  if (name == "identifier") return responder.resolve(boost::json::string(core.config.identifier));
  // The router hands over only the part after the bar, so the prefix is put back: "foo" is
  // reported as "plugin:app|foo".
  responder.reject("unknown command: plugin:app|" + name);
}

// Calls arrive on the main thread, where the window lives.
void window_command(const Core& core, const std::string& name, Responder responder) {
  // Null until the window is set, so a call without one is rejected rather than dereferenced.
  WebWindow* window = core.window;
  if (!window) return responder.reject("window " + core.config.window.label + " is not open");
  if (name == "minimize") {
    window->minimize();
  } else if (name == "toggle_maximize") {
    window->toggle_maximize();
  } else if (name == "close") {
    window->close();
  } else if (name == "start_dragging") {
    window->start_dragging();
  } else if (name == "is_maximized") {
    return responder.resolve(window->is_maximized());
  } else {
    return responder.reject("unknown command: plugin:window|" + name);
  }
  // Only the four actions come here; the other branches have returned with their own answer.
  responder.resolve(nullptr);
}

}  // namespace

void add_builtin_commands(Core& core) {
  Core* c = &core;
  // Both names are free on a new router, so registering cannot fail.
  (void)core.router.add_plugin(
      "app", [c](const std::string& name, boost::json::object, Responder responder) {
        app_command(*c, name, std::move(responder));
      });
  (void)core.router.add_plugin(
      "window", [c](const std::string& name, boost::json::object, Responder responder) {
        window_command(*c, name, std::move(responder));
      });
}

}  // namespace pravik::shell
