#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace pravik::shell {

// $XDG_DATA_HOME/<identifier>, with XDG_DATA_HOME defaulting to ~/.local/share. A relative
// XDG_DATA_HOME is ignored, as the base-directory rules ask.
Result<std::filesystem::path> resolve_app_data_dir(std::string_view identifier);

// Resolves the directory and creates it, and any missing parent, with mode 0700.
Result<std::filesystem::path> ensure_app_data_dir(std::string_view identifier);

}  // namespace pravik::shell
