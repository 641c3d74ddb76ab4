#include "commands/dragon/version.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/pool_job.hpp"
#include "lib/log.hpp"

namespace pravik::dragon {

namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::string> fresh_version(DragonStateWrapper& state) {
  const auto now = Clock::now();
  return state.with_inner([&](const DragonState& s) -> std::optional<std::string> {
    if (version_is_fresh(s, now)) return s.version;
    return std::nullopt;
  });
}

void record_version(DragonStateWrapper& state, const std::string& version) {
  const auto now = Clock::now();
  state.with_inner([&](DragonState& s) {
    s.version = version;
    s.version_check_time = now;
  });
}

// The versioned part of the cache belongs to the old version: it goes, then "version.txt" names
// the new one. A failed write leaves the old name, so the next check repeats the change.
boost::asio::awaitable<Result<void>> flip_cache(net::Runtime& runtime, fs::path root,
                                                std::string version) {
  auto flipped = co_await pool_job(runtime, "cache flip task", [&] {
    clear_versioned_cache(root);
    return atomic_write(version_file(root), version);
  });
  if (!flipped) co_return std::move(flipped).take_error();
  co_return std::move(*flipped);
}

// A text from the network in a message: quoted, with control characters escaped.
std::string escaped(std::string_view text) {
  return boost::json::serialize(boost::json::string(text));
}

}  // namespace

bool is_game_version(std::string_view text) {
  bool digit_before = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
    } else {
      return false;
    }
  }
  return digit_before;
}

bool version_is_fresh(const DragonState& state, Clock::time_point now) {
  if (!state.version || !state.version_check_time) return false;
  const auto age =
      std::chrono::duration_cast<std::chrono::seconds>(now - *state.version_check_time);
  return age <= version_fresh_for;
}

boost::asio::awaitable<Result<std::string>> fetch_latest_version(net::HttpClient client,
                                                                 DownloadLimits limits) {
  auto list = co_await fetch_document<std::vector<std::string>>(
      std::move(client), StaticService::ddragon, std::string(paths::versions), "DDragon versions",
      limits);
  if (!list) co_return std::move(list).take_error();
  if (list->empty()) co_return fail("DDragon versions list was empty");
  std::string latest = std::move(list->front());
  if (!is_game_version(latest)) {
    co_return fail("Failed to parse DDragon versions: the latest version " + escaped(latest) +
                   " is not dot-separated numbers");
  }
  co_return latest;
}

boost::asio::awaitable<Result<std::string>> resolve_version(DragonStateWrapper& state,
                                                            net::Runtime& runtime) {
  if (auto version = fresh_version(state)) co_return std::move(*version);
  auto held = co_await state.fetch_lock().lock();
  // Whoever held the lock before may have refreshed the version meanwhile.
  if (auto version = fresh_version(state)) co_return std::move(*version);

  auto parts = state_parts(state);
  auto latest = co_await fetch_latest_version(parts.client);
  if (!latest) co_return std::move(latest).take_error();

  auto recorded = co_await pool_job(runtime, "version read task",
                                    [&] { return read_cached_version(parts.cache_dir); });
  if (!recorded) co_return std::move(recorded).take_error();
  if (*recorded != *latest) {
    log::info("", "DDragon version flipped: " + recorded->value_or("none") + " -> " + *latest);
    auto flipped = co_await flip_cache(runtime, parts.cache_dir, *latest);
    if (!flipped) co_return std::move(flipped).take_error();
  }
  record_version(state, *latest);
  co_return std::move(*latest);
}

boost::asio::awaitable<Result<bool>> inner_dd_check_update(DragonStateWrapper& state,
                                                           net::Runtime& runtime) {
  auto held = co_await state.fetch_lock().lock();
  auto parts = state_parts(state);
  auto latest = co_await fetch_latest_version(parts.client);
  if (!latest) co_return std::move(latest).take_error();

  const auto now = Clock::now();
  const bool same = state.with_inner([&](DragonState& s) {
    if (s.version != *latest) return false;
    s.version_check_time = now;
    return true;
  });
  if (same) co_return false;

  auto flipped = co_await flip_cache(runtime, parts.cache_dir, *latest);
  if (!flipped) co_return std::move(flipped).take_error();
  record_version(state, *latest);
  co_return true;
}

boost::asio::awaitable<Result<void>> inner_dd_clear_cache(DragonStateWrapper& state,
                                                          net::Runtime& runtime) {
  auto held = co_await state.fetch_lock().lock();
  const fs::path root = state.with_inner([](const DragonState& s) { return s.cache_dir; });
  auto cleared = co_await pool_job(runtime, "clear cache task", [&]() -> Result<void> {
    std::error_code ec;
    if (!fs::exists(root, ec)) return {};
    fs::remove_all(root, ec);
    if (ec) return fail("Failed to clear cache: " + ec.message());
    fs::create_directory(root, ec);
    if (ec) return fail("Failed to recreate cache dir: " + ec.message());
    return {};
  });
  if (!cleared) co_return std::move(cleared).take_error();
  if (!*cleared) co_return std::move(*cleared).take_error();
  state.with_inner([](DragonState& s) {
    s.version.reset();
    s.version_check_time.reset();
  });
  co_return Result<void>{};
}

}  // namespace pravik::dragon
