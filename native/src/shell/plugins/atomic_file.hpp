#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace pravik::shell::plugins {

// Replaces `target` with `bytes` so that a crash at any moment leaves either the old file or the
// new one whole: a temporary file beside it, written, given `mode`, synced, renamed over the
// target, then the directory synced. On failure the target is untouched and the temporary gone.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                   mode_t mode);

// Whether `file_name` is the name write_file_atomically gives a temporary of a target named
// `target_name` (".<target_name>.XXXXXX"), as one left by a write killed midway.
bool is_temporary_of(std::string_view file_name, std::string_view target_name);

}  // namespace pravik::shell::plugins
