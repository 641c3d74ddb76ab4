#pragma once

namespace pravik {

// Starts the program and runs its window until it closes; the process's exit status.
int run();

}  // namespace pravik
