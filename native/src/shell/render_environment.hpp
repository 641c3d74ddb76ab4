// How the web view's processes paint, chosen from the machine before anything else starts.
#pragma once

namespace pravik::shell {

// Without a GPU, GL runs in software, and Skia painting the page through it costs the web process
// far more memory than Skia's own CPU rasteriser, for the same pixels (make bench); compositing,
// which draws the blur, stays on GL either way. The CPU rasteriser then paints on the web
// process's main thread, which leaves the same pixels for less memory and no more CPU (make
// bench). It is told through the environment, which the web processes inherit: call this first
// thing in main, before any thread exists, since setting the environment races with every other
// thread's reads of it. A value the user set stays.
void choose_painting_for_machine();

// WebKit's own watch on the machine's memory reads /proc/meminfo a byte at a time every five
// seconds, and more often as the machine's memory fills (a desktop running the game): for a window
// that mostly waits, the largest idle cost of this process (make bench). The web process still
// watches its own footprint and frees its caches as that grows. Same rules as above.
void skip_machine_memory_polling();

}  // namespace pravik::shell
