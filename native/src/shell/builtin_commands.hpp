#pragma once
// Internal to the shell: the commands the shell answers itself, "plugin:app|…" (what the
// application is) and "plugin:window|…" (the page's own window).

namespace pravik::shell {

struct Core;

// Registers both on the core's router. The handlers keep a plain pointer: the router lives inside
// the core.
void add_builtin_commands(Core& core);

}  // namespace pravik::shell
