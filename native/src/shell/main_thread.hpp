#pragma once

#include <functional>

namespace pravik::shell {

// Runs `task` on the GTK main thread, from any thread. Every cross-thread call into GTK goes
// through here. Tasks posted after the event loop has ended never run.
void post_to_main(std::function<void()> task);

// True on the thread that owns the default main context (the application's thread while it runs).
bool on_main_thread();

}  // namespace pravik::shell
