// The game-data cache on disk: its layout under the application data directory and the few file
// operations every loader uses. The plain functions block; the overloads taking the run time do
// the same work on its blocking pool, which is where command tasks must do it.
#pragma once

#include "common/result.hpp"
#include "net/runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pravik::dragon {

namespace fs = std::filesystem;

inline constexpr std::string_view cache_dir_name = "dragon_cache";

// <app data>/dragon_cache.
fs::path cache_root(const fs::path& app_data_dir);
// The version of the cached data, as plain text.
fs::path version_file(const fs::path& root);
// Everything that depends on the game-data version; deleted as a whole when it changes.
fs::path versioned_dir(const fs::path& root);
// Static-data CDN images that do not depend on the version.
fs::path static_dir(const fs::path& root);
// Community mirror images.
fs::path cdragon_dir(const fs::path& root);

struct AtomicWriteHooks {
  // Runs once the temporary file is complete and synced, just before the rename; an error
  // ends the write as a failed rename does. For tests that stop a write at that point.
  std::function<Result<void>()> before_rename;
};

// Stores bytes at target so that a reader sees the old file or the complete new one, never a
// part: missing directories are made, the bytes go to a new temporary file beside the target
// ("<name>.<n>.tmp", opened exclusively), are synced, and the file is renamed over the target.
// On failure the temporary file is removed and the target keeps its content. Errors:
// "create cache dir: ...", "invalid cache file name", "write cache tmp: ...",
// "commit cache file: ...".
Result<void> atomic_write(const fs::path& target, std::string_view bytes,
                          const AtomicWriteHooks& hooks = {});

enum class Commit { stored, superseded };

// atomic_write for content worth keeping only while `current` says so. It is asked before
// anything is made and again after the hooks, just before the rename; a no ends the write as
// superseded with its temporary file removed. A failure once it says no is superseded too: the
// cache the content was meant for is gone.
Result<Commit> atomic_write_if(const fs::path& target, std::string_view bytes,
                               const std::function<bool()>& current,
                               const AtomicWriteHooks& hooks = {});

// The path's last component for messages, or "?" when it has none or it is not UTF-8.
std::string cache_file_name(const fs::path& path);

// The largest cache file read back: the store writes what downloads of at most
// download_limits.body_limit decode to, so a bigger file is none of its own.
inline constexpr std::size_t max_cache_file_bytes = std::size_t{64} * 1024 * 1024;
// "version.txt" holds one version text.
inline constexpr std::size_t max_version_file_bytes = 4096;

// The whole file as text; none when it is missing, unreadable, not a regular file, larger than
// max_bytes or not UTF-8. Never waits on a FIFO or device put in the file's place.
std::optional<std::string> read_text_file(const fs::path& path,
                                          std::size_t max_bytes = max_cache_file_bytes);

// "version.txt" of the cache root, whitespace trimmed at both ends; none when it cannot be read
// as read_text_file reads (at most max_version_file_bytes). An empty file gives an empty text.
std::optional<std::string> read_cached_version(const fs::path& root);

// Whether a file name is one that atomic_write gives its temporaries ("<name>.<n>.tmp").
bool is_cache_temporary(std::string_view file_name);

// Removes, anywhere under the root, the temporaries that writes killed midway left behind
// (atomic_write's pattern, untouched for local_file::stale_temporary_age); nothing else.
void remove_stale_temporaries(const fs::path& root);

// Deletes the directory with all it holds once one rename has moved it aside ("<name>.old"
// beside it, first removed when an earlier run left it): a store still under way then neither
// adds to the tree being deleted nor puts its file back, since it names its temporary file and
// its target by path. Where the move fails, the directory is deleted in place. A directory that
// does not exist is no error.
std::error_code remove_tree(const fs::path& dir);

// Deletes "ddragon/versioned" under the root with all it holds (remove_tree); errors are ignored.
void clear_versioned_cache(const fs::path& root);

boost::asio::awaitable<Result<void>> atomic_write(net::Runtime& runtime, fs::path target,
                                                  std::string bytes);
boost::asio::awaitable<std::optional<std::string>> read_cached_version(net::Runtime& runtime,
                                                                       fs::path root);
boost::asio::awaitable<void> clear_versioned_cache(net::Runtime& runtime, fs::path root);
boost::asio::awaitable<void> remove_stale_temporaries(net::Runtime& runtime, fs::path root);

}  // namespace pravik::dragon
