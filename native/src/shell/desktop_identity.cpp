/*
 * Sets the program name and turns raw RGBA pixels into a window icon.
 */
#include "shell/desktop_identity.hpp"

#include <cstddef>

namespace pravik::shell {

void set_program_name(const std::string& identifier) {
  g_set_prgname(identifier.c_str());
}

void set_window_icon(GtkWindow* window, const WindowIcon& icon) {
  if (icon.width <= 0 || icon.height <= 0) return;
  // Four bytes per pixel, rows unpadded: a 32 by 32 icon has rows of 128 bytes and 4096 in all.
  const auto row = static_cast<std::size_t>(icon.width) * 4;
  if (icon.rgba.size() != row * static_cast<std::size_t>(icon.height)) return;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                icon.height, static_cast<int>(row));
  // The pixbuf holds its own reference to the bytes.
  g_bytes_unref(bytes);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace pravik::shell
