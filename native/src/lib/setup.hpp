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

// Why the hook failed: the text of the failure and whether the application data directory, or
// the cache in it, could not be made (it is read-only, full, or a file stands in its path).
struct SetupError {
  std::string reason;
  bool data_dir_unusable = false;
};

// The hook itself, given to the shell; nothing when it has done all it does. The run time hosts
// the League client's WebSocket task and must outlive the watcher thread started here.
std::optional<SetupError> setup_app(shell::AppHandle& app, net::Runtime& runtime);

// What a player who started the program from the desktop is told of a failed setup, below the
// message that it cannot start: the reason, and the data directory when that is what failed.
std::string setup_error_detail(const SetupError& error,
                               const std::optional<std::filesystem::path>& data_dir);

}  // namespace pravik
