#pragma once
// Internal to the shell: how a desktop recognises the program's window, by the name its desktop
// entry carries and by its icon.

#include <gtk/gtk.h>

#include <string>

#include "shell/app_config.hpp"

namespace pravik::shell {

// Before GTK starts: `identifier` becomes the program name, which names the desktop entry: the
// WM_CLASS of the program's X11 windows (instance `identifier`, class the same capitalised) and its
// application id on Wayland.
void set_program_name(const std::string& identifier);

// Sets `icon` on `window`; an empty or inconsistent icon leaves the window without one.
void set_window_icon(GtkWindow* window, const WindowIcon& icon);

}  // namespace pravik::shell
