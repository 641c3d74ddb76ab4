#include "shell/render_environment.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

extern char** environ;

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

// The names choose_web_view_environment set: written once, before any thread exists.
std::vector<std::string>& chosen() {
  static std::vector<std::string> names;
  return names;
}

void choose(const char* name, const char* value) {
  if (g_getenv(name) != nullptr) return;
  g_setenv(name, value, TRUE);
  chosen().emplace_back(name);
}

}  // namespace

void choose_web_view_environment() {
  if (!has_render_node()) {
    choose("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
    // On the web process's main thread rather than a pool of painting threads: each pool thread
    // keeps its own allocator arena, and what it frees after a paint stays in the process.
    choose("WEBKIT_SKIA_CPU_PAINTING_THREADS", "0");
    // Mesa's software rasteriser composites every frame; by default it splits each frame over
    // one thread per core, whose hand-offs cost more than they save on a window this size: with
    // two, a frame takes a fifth less CPU at the same frame rate (one alone cannot keep up).
    choose("LP_NUM_THREADS", "2");
  }
  choose("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1");
  // The page's script is short work between frames: compiling it for the script engine's top tier
  // took 0.7 s of CPU in the first champion select, and the page ran no slower without it.
  choose("JSC_useFTLJIT", "false");
  // For the web and network processes, which read it when they start (this one has started).
  // Fixed thresholds: with the allocator's moving ones, its heaps grew over champion selects, kept
  // up to twice the largest block ever freed, and never gave the rest back. The buffers a repaint
  // fills (up to about 1.2 MiB) still come from the heap: given pages of their own, each was
  // mapped, faulted in and unmapped again, a sixth of the main thread's time in a champion select.
  // Blocks from 2 MiB up (decoded images, textures) get their own pages, and at most 4 MiB free
  // stays at the top of a heap.
  choose("GLIBC_TUNABLES",
         "glibc.malloc.mmap_threshold=2097152:glibc.malloc.trim_threshold=4194304");
}

std::vector<std::string> environment_for_programs() {
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    if (std::ranges::find(chosen(), name) == chosen().end()) out.emplace_back(text);
  }
  return out;
}

}  // namespace pravik::shell
