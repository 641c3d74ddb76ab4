#pragma once
// The cache-first loader every game-data list and record goes through, and the loader frame
// around it.
//
//   boost::asio::awaitable<Result<std::vector<ItemInfo>>> fetch_items(net::HttpClient client,
//                                                                      std::string version);
//   co_return co_await load_cached<std::vector<ItemInfo>>(state, runtime,
//                                                         "ddragon/versioned/items.json",
//                                                         fetch_items);
//
// `load_cached` resolves the version first (so a version that cannot be resolved fails the call
// even when the file is cached), then runs `cached_json` on the cache file with the loader's
// fetch called as fetch(client, version). Fetch operations are plain functions taking their
// arguments by value: the captures of a lambda coroutine may be gone before it runs.
//
// `cached_json`: the file at the path is served when it reads as one T. An unreadable file or
// one that is not UTF-8 counts as absent. A file that does not parse is reported
// ("[dragon] cache parse failed for {name} ({reason}); refetching" on standard error and to
// telemetry under "dragon"), removed and downloaded again: it is never served. A download is
// stored as compact JSON through atomic_write and returned; a store that fails is reported the
// same way ("cache write failed for {name}: {why}") and does not fail the call. Pool jobs that
// end abnormally fail it: "cache read task: {}", "cache write task: {}".
//
// The store is tied to the cache of the version the content was fetched for (a ticket, see
// ticketed_store.hpp) and takes no lock, so it waits neither for a version check nor for other
// stores. Content that a version change or a clearing of the cache overtakes, during its download
// or its store, is returned but not stored: the cache never holds old data under the new version.
#include <boost/asio/awaitable.hpp>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "commands/dragon/dragon_state.hpp"
#include "commands/dragon/version.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

struct CacheFile {
  std::filesystem::path path;  // the cache root joined with the loader's relative name
  CacheTicket ticket;          // of the cache of the version its content belongs to
};

namespace detail {

boost::asio::awaitable<Result<std::optional<std::string>>> read_cache_file(
    net::Runtime& runtime, std::filesystem::path path);
boost::asio::awaitable<void> drop_corrupt_cache_file(net::Runtime& runtime,
                                                     std::filesystem::path path,
                                                     std::string reason);
boost::asio::awaitable<Result<void>> store_cache_file(DragonStateWrapper& state,
                                                      net::Runtime& runtime, CacheFile file,
                                                      std::string bytes);
std::string serialize_failure(std::exception_ptr error);

}  // namespace detail

// Fetch: (net::HttpClient) -> awaitable<Result<T>>, called at most once.
template <class T, class Fetch>
boost::asio::awaitable<Result<T>> cached_json(DragonStateWrapper& state, net::Runtime& runtime,
                                              CacheFile file, net::HttpClient client, Fetch fetch) {
  auto text = co_await detail::read_cache_file(runtime, file.path);
  if (!text) co_return std::move(text).take_error();
  if (*text) {
    auto cached = json::parse<T>(**text);
    if (cached) co_return std::move(*cached);
    co_await detail::drop_corrupt_cache_file(runtime, file.path, std::move(cached).error());
  }

  Result<T> fetched = co_await fetch(std::move(client));
  if (!fetched) co_return std::move(fetched);

  std::string bytes;
  std::exception_ptr unwritable;
  try {
    bytes = json::to_text(*fetched);
  } catch (...) {
    unwritable = std::current_exception();
  }
  if (unwritable) co_return fail(detail::serialize_failure(unwritable));

  auto stored =
      co_await detail::store_cache_file(state, runtime, std::move(file), std::move(bytes));
  if (!stored) co_return std::move(stored).take_error();
  co_return std::move(fetched);
}

// The loader frame. Fetch: (net::HttpClient, std::string version) -> awaitable<Result<T>>.
template <class T, class Fetch>
boost::asio::awaitable<Result<T>> load_cached(DragonStateWrapper& state, net::Runtime& runtime,
                                              std::filesystem::path relative_path, Fetch fetch) {
  auto version = co_await resolve_version_with_ticket(state, runtime);
  if (!version) co_return std::move(version).take_error();
  auto parts = state_parts(state);
  CacheFile file{parts.cache_dir / relative_path, version->ticket};
  auto fetch_for_version = [&fetch, &version](net::HttpClient client) {
    return fetch(std::move(client), version->text);
  };
  co_return co_await cached_json<T>(state, runtime, std::move(file), std::move(parts.client),
                                    fetch_for_version);
}

}  // namespace pravik::dragon
