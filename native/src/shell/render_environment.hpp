// How the web view's processes paint and watch memory, chosen from the machine before anything else
// starts, and the environment that programs this process starts get instead.
#pragma once

#include <string>
#include <vector>

namespace pravik::shell {

// Told through the environment, which WebKit reads and its web processes inherit: call this first
// thing in main, before any thread exists, since setting the environment races with every other
// thread's reads of it. A value the user set stays.
// - Without a GPU, GL runs in software, and Skia painting the page through it costs the web process
//   far more memory than Skia's own CPU rasteriser, for the same pixels (make bench); compositing,
//   which draws the blur, stays on GL either way. The CPU rasteriser then paints on the web
//   process's main thread, which leaves the same pixels for less memory and no more CPU.
// - WebKit's own watch on the machine's memory reads /proc/meminfo a byte at a time every five
//   seconds, and more often as the machine's memory fills (a desktop running the game): for a
//   window that mostly waits, the largest idle cost of this process (make bench). The web process
//   still watches its own footprint and frees its caches as that grows.
void choose_web_view_environment();

// This process's environment without what choose_web_view_environment set ("NAME=value" each),
// for the programs it starts: a browser the opener starts, or this program started again, gets the
// environment this process was given.
std::vector<std::string> environment_for_programs();

}  // namespace pravik::shell
