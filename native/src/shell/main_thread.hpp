#pragma once

#include <chrono>
#include <functional>

namespace pravik::shell {

// Runs `task` on the GTK main thread, from any thread. Every cross-thread call into GTK goes
// through here. Tasks posted after the event loop has ended never run.
void post_to_main(std::function<void()> task);

// How long a batched task may wait for the main loop: about one frame of the display, as the
// page shows no more than one state per frame anyway.
inline constexpr std::chrono::milliseconds batch_interval{16};

// As post_to_main, for tasks that may wait up to batch_interval, such as events for the page.
// A task after a quiet interval wakes the main loop at once; while such tasks keep coming, a
// sleeping main loop is woken at most once per interval and runs all that arrived meanwhile.
// Every task posted, batched or not, runs in the order it was posted.
void post_to_main_batched(std::function<void()> task);

// True on the thread that owns the default main context (the application's thread while it runs).
bool on_main_thread();

}  // namespace pravik::shell
