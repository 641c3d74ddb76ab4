#include "shell/render_environment.hpp"

#include <glib.h>

#include <filesystem>

namespace pravik::shell {
namespace {

// Whether the machine has a GPU that Mesa can drive: a DRM render node.
bool has_render_node() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

void choose_painting_for_machine() {
  if (has_render_node()) return;
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // On the web process's main thread rather than a pool of painting threads: each pool thread
  // keeps its own allocator arena, and what it frees after a paint stays in the process.
  g_setenv("WEBKIT_SKIA_CPU_PAINTING_THREADS", "0", FALSE);
}

void skip_machine_memory_polling() {
  g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
}

}  // namespace pravik::shell
