#include "commands/dragon/asset_fetch.hpp"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/ticketed_store.hpp"
#include "commands/dragon/version.hpp"
#include "common/utf8.hpp"

namespace pravik::dragon {

namespace {

namespace fs = std::filesystem;

// A store overtaken by a version change or a clearing of the cache is tried again this many times
// at most (a versioned image downloaded again for the version then current).
constexpr int max_rounds = 3;

// Anything at the path counts, file or directory, links followed; any failure counts as absent.
bool present(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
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
                                                     fs::path path, ResolvedVersion version) {
  const bool versioned = is_versioned(request);
  std::string url;
  std::optional<std::string> bytes;
  for (int round = 1; round <= max_rounds; ++round) {
    if (round > 1) {
      // The change that overtook the store holds fetch_lock until it is over.
      { auto over = co_await state.fetch_lock().lock(); }
      if (versioned) {
        auto next = co_await resolve_version_with_ticket(state, runtime);
        if (!next) co_return std::move(next).take_error();
        version = std::move(*next);
        bytes.reset();
      }
    }
    // A request that finished just before this one joined may have stored it.
    if (present(path)) co_return Result<void>{};
    if (!bytes) {
      auto address = remote_url(request, version.text);
      if (!address) {
        co_return fail("Failed to fetch asset " + remote_source(request, version.text).path + ": " +
                       address.error());
      }
      url = std::move(*address);
      auto got = co_await download_asset(state_parts(state).client, url);
      if (!got) co_return std::move(got).take_error();
      bytes = std::move(*got);
    }
    // A versioned image belongs to the cache of the version it was downloaded for; any other
    // goes into the cache as it is when its store begins.
    const CacheTicket ticket = versioned ? version.ticket : state.ticket();
    auto stored =
        co_await store_with_ticket(state, runtime, "asset write task", path, *bytes, ticket);
    if (!stored) co_return std::move(stored).take_error();
    if (!*stored) co_return std::move(*stored).take_error();
    if (**stored == Commit::stored) co_return Result<void>{};
  }
  co_return fail("Failed to store asset " + url + ": the game-data cache kept changing");
}

boost::asio::awaitable<Result<std::string>> get_asset(DragonStateWrapper& state,
                                                      net::Runtime& runtime, AssetRequest request) {
  auto version = co_await resolve_version_with_ticket(state, runtime);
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
