#pragma once
// The setup hook: runs once on the main thread when the window "main" exists, before the first page
// command. Every failure in it is fatal.
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "net/runtime.hpp"
#include "shell/application.hpp"

namespace pravik {

struct CachedVersion {
  std::filesystem::path cache_dir;
  std::optional<std::string> version;  // none when "version.txt" cannot be read
};

// Creates "dragon_cache" under the data directory and reads its "version.txt", printing the line
// that says which version the cache holds.
Result<CachedVersion> open_dragon_cache(const std::filesystem::path& data_dir);

// The hook itself, given to the shell. The run time hosts the League client's WebSocket task and
// must outlive the watcher thread started here.
Result<void> setup_app(shell::AppHandle& app, net::Runtime& runtime);

}  // namespace pravik
