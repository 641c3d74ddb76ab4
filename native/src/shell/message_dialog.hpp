#pragma once
// Internal to the shell: a plain native message, for what the program must say when its page
// cannot.

#include <string>

#include "shell/app_config.hpp"

namespace pravik::shell {

// Shows `message` above `detail`, both plain text (never markup), in a modal dialog titled `title`
// with one Close button, and returns once the button, Escape or the window manager has closed it.
// Main thread only, once GTK runs.
void run_error_dialog(const std::string& title, const std::string& message,
                      const std::string& detail, const WindowIcon& icon);

}  // namespace pravik::shell
