/*
 * Builds a GTK message box, sets its title, icon and position before it is shown, then blocks in a
 * nested main loop until the user closes it.
 */
#include "shell/message_dialog.hpp"

#include <gtk/gtk.h>

#include "shell/desktop_identity.hpp"

namespace pravik::shell {

void run_error_dialog(const std::string& title, const std::string& message,
                      const std::string& detail, const WindowIcon& icon) {
  // No parent: it may come before the program's own window is shown.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", message.c_str());
  // Passing the text through "%s" keeps a percent sign in it, as in "100%", from being read as a
  // format.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  set_window_icon(GTK_WINDOW(dialog), icon);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // gtk_dialog_run leaves the dialog alive however it was closed, so it has to be destroyed here.
  gtk_widget_destroy(dialog);
}

}  // namespace pravik::shell
