#pragma once
// The game-data version, the first entry of the static-data CDN's version list: resolved at most
// once an hour for all callers, and the cache maintenance that goes with it (a new version
// clears the versioned part of the cache; the update check; clearing the whole cache).
//
// Every version handed out here is one `is_game_version` accepts, so callers may put it into a
// URL as it is.
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>
#include <string_view>

#include "commands/dragon/download.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "common/result.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

// Dot-separated decimal numbers ("14.23.1"): nothing that could leave a path segment or change
// a request.
bool is_game_version(std::string_view text);

// The in-memory version answers without a request while the whole seconds since its check are
// at most this (monotonic clock).
inline constexpr std::chrono::seconds version_fresh_for{3599};

bool version_is_fresh(const DragonState& state, std::chrono::steady_clock::time_point now);

// GET /api/versions.json on the CDN: its first entry. Errors: "Failed to fetch DDragon versions:
// {}", "Failed to parse DDragon versions: {}" (also for a first entry that is not a version),
// "DDragon versions list was empty".
boost::asio::awaitable<Result<std::string>> fetch_latest_version(
    net::HttpClient client, DownloadLimits limits = download_limits);

// The current version. Fresh: from memory, no request, no file and no wait on fetch_lock.
// Otherwise one caller at a time (fetch_lock, checked again inside it) asks the CDN; a version
// other than the one in "version.txt" prints "DDragon version flipped: {old|none} -> {new}",
// clears "ddragon/versioned" and rewrites "version.txt" before it is handed out. A check's
// outcome answers every caller that waited for fetch_lock while it ran, its failure as much as
// its version; a failure leaves the state as it was, so the next call after it asks again.
boost::asio::awaitable<Result<std::string>> resolve_version(DragonStateWrapper& state,
                                                            net::Runtime& runtime);

// The version with the ticket that content fetched for it stores with: taken together, so that
// no store of one version's content is admitted into the cache of another.
struct ResolvedVersion {
  std::string text;
  CacheTicket ticket;
};

// resolve_version, with the ticket.
boost::asio::awaitable<Result<ResolvedVersion>> resolve_version_with_ticket(
    DragonStateWrapper& state, net::Runtime& runtime);

// A check now, whatever the age of the last one: true when the CDN's version differs from the
// one in memory (the versioned cache is then cleared and "version.txt" rewritten, silently). Its
// outcome answers the resolutions that waited for it, as a resolution's own check does.
boost::asio::awaitable<Result<bool>> inner_dd_check_update(DragonStateWrapper& state,
                                                           net::Runtime& runtime);

// Deletes the whole cache and makes its root again, empty ("Failed to clear cache: {}",
// "Failed to recreate cache dir: {}"); a root that does not exist stays absent. Then the state
// holds no version, so the next resolution asks the CDN and records the version again.
//
// A version change and a clearing each begin a new cache generation before their file work, so
// that no store still under way commits content of the cache they replace.
boost::asio::awaitable<Result<void>> inner_dd_clear_cache(DragonStateWrapper& state,
                                                          net::Runtime& runtime);

}  // namespace pravik::dragon
