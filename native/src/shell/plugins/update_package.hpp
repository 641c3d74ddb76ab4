#pragma once
// The update package of this platform: a gzip-compressed tar archive whose top level holds the new
// executable. Only verified packages reach these functions.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace pravik::shell::plugins {

// The contents of the regular file `name` at the archive's top level ("name" or "./name"). The
// unpacked archive may be at most `limit` bytes.
Result<std::string> extract_executable(std::string_view package, std::string_view name,
                                       std::size_t limit);

// Replaces the executable at `target` by `bytes`, keeping its mode, atomically: a crash or a
// failure leaves the old one in place.
Result<void> replace_executable(const std::filesystem::path& target, std::string_view bytes);

}  // namespace pravik::shell::plugins
