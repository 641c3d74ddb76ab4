#pragma once

namespace pravik {

// Starts the program and runs its window until it closes, then ends the process with its exit
// status (0, or 1 when the shell failed).
int run();

}  // namespace pravik
