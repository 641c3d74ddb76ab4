// The game-data service's shared state: cache root, current version, time of the last version
// check and the shared HTTP client, behind a short-held mutex, plus the asynchronous lock that
// serialises the slow paths (version resolution, update check, cache clearing).
//
// Stores of fetched content (images, data files) take neither lock across their work: each holds
// a ticket of the cache generation its content was fetched in and commits only while the state
// still admits it, so they run side by side and never wait for a version check.
#pragma once

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/download.hpp"
#include "commands/dragon/single_flight.hpp"
#include "net/async_mutex.hpp"
#include "net/http_client.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace pravik {

struct DragonState {
  std::filesystem::path cache_dir;  // never changes after start
  std::optional<std::string> version;
  std::optional<std::chrono::steady_clock::time_point> version_check_time;
  net::HttpClient client;  // shares the connection pool of the client it was copied from
  // Counts the changes of the cache's content: odd while a version change or a clearing does its
  // file work (under fetch_lock), even otherwise.
  std::uint64_t generation = 0;
  // The version checks that have ended (written under fetch_lock), and the failure of the last
  // one when it failed: a resolution that waited while a check ran takes that check's outcome.
  std::uint64_t version_checks_ended = 0;
  std::optional<std::string> last_check_failure;
};

// What a store of fetched content holds: the generation of the cache its content belongs to.
struct CacheTicket {
  std::uint64_t generation = 0;
};

class DragonStateWrapper {
 public:
  // Built by the setup hook: the cache root, the version read from "version.txt" (or none), no
  // version check yet, and a copy of the shared client.
  DragonStateWrapper(std::filesystem::path cache_dir, std::optional<std::string> version,
                     net::HttpClient client);
  DragonStateWrapper(const DragonStateWrapper&) = delete;
  DragonStateWrapper& operator=(const DragonStateWrapper&) = delete;

  // Runs fn on the state under the short lock. fn only copies or stores values: no wait, no
  // request, no file work. Where both locks are needed, fetch_lock comes first.
  template <class F>
  std::invoke_result_t<F&, DragonState&> with_inner(F fn) {
    std::lock_guard lock(inner_mutex_);
    return fn(inner_);
  }

  net::AsyncMutex& fetch_lock() { return fetch_lock_; }

  // A ticket of the cache as it is now, for content that belongs to no version.
  CacheTicket ticket();
  // Whether content holding the ticket may still be stored: no version change or clearing of the
  // cache has begun since it was issued, and none is under way.
  bool admits(CacheTicket ticket);

  // The image downloads under way, one per cache file, shared by the requests for that file.
  dragon::SingleFlight& image_downloads() { return image_downloads_; }

  // Run by every store of an image or a data file, on the pool, once its temporary file is
  // complete; for tests that hold a store there. Set before the first store.
  dragon::AtomicWriteHooks& store_hooks() { return store_hooks_; }

  // The limits of the version list's download; for tests that need a short check. Set before the
  // first check.
  dragon::DownloadLimits& version_check_limits() { return version_check_limits_; }

 private:
  std::mutex inner_mutex_;
  DragonState inner_;
  net::AsyncMutex fetch_lock_;
  dragon::SingleFlight image_downloads_;
  dragon::AtomicWriteHooks store_hooks_;
  dragon::DownloadLimits version_check_limits_ = dragon::download_limits;
};

struct DragonStateParts {
  std::filesystem::path cache_dir;
  net::HttpClient client;
};

// The cache root and a handle of the client, copied out under the short lock.
DragonStateParts state_parts(DragonStateWrapper& state);

}  // namespace pravik
