#include "commands/dragon/asset_fetch.hpp"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/pool_job.hpp"
#include "commands/dragon/version.hpp"
#include "common/utf8.hpp"

namespace pravik::dragon {

namespace {

namespace fs = std::filesystem;

// A download whose version was replaced before its store is done again this many times at most;
// the last one is stored whatever happened meanwhile.
constexpr int max_rounds = 3;

// Anything at the path counts, file or directory, links followed; any failure counts as absent.
bool present(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Stores the bytes under fetch_lock. With a version: only while the state holds that version
// (false: not stored).
boost::asio::awaitable<Result<bool>> store_asset(DragonStateWrapper& state, net::Runtime& runtime,
                                                 fs::path path, std::string bytes,
                                                 std::optional<std::string> version) {
  auto held = co_await state.fetch_lock().lock();
  if (version) {
    const bool current =
        state.with_inner([&](const DragonState& s) { return s.version == *version; });
    if (!current) co_return false;
  }
  auto written =
      co_await pool_job(runtime, "asset write task", [&] { return atomic_write(path, bytes); });
  if (!written) co_return std::move(written).take_error();
  if (!*written) co_return std::move(*written).take_error();
  co_return true;
}

}  // namespace

boost::asio::awaitable<Result<std::string>> download_asset(net::HttpClient client, std::string url,
                                                           DownloadLimits limits) {
  auto request = static_get(url, limits);
  request.read_error_body = false;
  auto response = co_await client.request(std::move(request));
  if (!response) {
    if (is_body_failure(response.error())) {
      co_return fail("Failed to read asset bytes: " + response.error());
    }
    co_return fail("Failed to fetch asset " + url + ": " + response.error());
  }
  if (!response->ok()) {
    co_return fail("Asset fetch returned " + std::to_string(response->status()) + " " +
                   std::string(response->reason()) + ": " + url);
  }
  co_return response->raw_body();
}

boost::asio::awaitable<Result<void>> fetch_and_cache(DragonStateWrapper& state,
                                                     net::Runtime& runtime, AssetRequest request,
                                                     fs::path path, std::string version) {
  const bool versioned = is_versioned(request);
  for (int round = 1;; ++round) {
    // A request that finished just before this one joined may have stored it.
    if (present(path)) co_return Result<void>{};
    auto url = remote_url(request, version);
    if (!url)
      co_return fail("Failed to fetch asset " + remote_source(request, version).path + ": " +
                     url.error());
    auto bytes = co_await download_asset(state_parts(state).client, std::move(*url));
    if (!bytes) co_return std::move(bytes).take_error();

    std::optional<std::string> tied;
    if (versioned && round < max_rounds) tied = version;
    auto stored = co_await store_asset(state, runtime, path, std::move(*bytes), std::move(tied));
    if (!stored) co_return std::move(stored).take_error();
    if (*stored) co_return Result<void>{};

    // The version changed (or the cache was cleared) during the download: the image of the
    // version now current is the one to keep.
    auto next = co_await resolve_version(state, runtime);
    if (!next) co_return std::move(next).take_error();
    version = std::move(*next);
  }
}

boost::asio::awaitable<Result<std::string>> get_asset(DragonStateWrapper& state,
                                                      net::Runtime& runtime, AssetRequest request) {
  auto version = co_await resolve_version(state, runtime);
  if (!version) co_return std::move(version).take_error();
  // Only the root: the client is taken when a download needs it, so a cached image costs no
  // copy of it.
  const fs::path path =
      cache_path(request, state.with_inner([](const DragonState& s) { return s.cache_dir; }));

  if (!present(path)) {
    // Plain captures: the work is called, not resumed, by whichever request runs it.
    DragonStateWrapper* shared = &state;
    net::Runtime* pool = &runtime;
    SingleFlight::Work work = [shared, pool, request, path, version = std::move(*version)] {
      return fetch_and_cache(*shared, *pool, request, path, version);
    };
    auto fetched = co_await state.image_downloads().run(path.native(), std::move(work));
    if (!fetched) co_return std::move(fetched).take_error();
  }

  if (!utf8::is_valid(path.native())) co_return fail("Invalid UTF-8 in cache path");
  co_return path.native();
}

}  // namespace pravik::dragon
