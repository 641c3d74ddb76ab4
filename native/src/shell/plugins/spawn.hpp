#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "shell/result.hpp"

namespace pravik::shell::plugins {

// Starts `program` (looked up in PATH when it has no "/") with `argv` as its arguments, argv[0]
// included, and this process's environment as it was given (environment_for_programs), without a
// shell. Signals start at their defaults and unblocked. With `reap`, a thread of its own collects
// the child's exit.
Result<pid_t> spawn_program(const std::string& program, const std::vector<std::string>& argv,
                            bool reap);

}  // namespace pravik::shell::plugins
