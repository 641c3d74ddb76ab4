#include "commands/dragon/version.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <cstdint>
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

std::optional<ResolvedVersion> fresh(const DragonState& s, Clock::time_point now) {
  if (version_is_fresh(s, now)) return ResolvedVersion{*s.version, CacheTicket{s.generation}};
  return std::nullopt;
}

// What a resolution finds before it waits for fetch_lock: a fresh version, or how many checks had
// ended by then.
struct Arrival {
  std::optional<ResolvedVersion> version;
  std::uint64_t checks_ended = 0;
};

Arrival arrive(DragonStateWrapper& state) {
  const auto now = Clock::now();
  return state.with_inner([&](const DragonState& s) {
    return Arrival{fresh(s, now), s.version_checks_ended};
  });
}

// Once fetch_lock is held: the outcome of the checks that ended while the caller waited, if any
// did. A check that succeeded left a fresh version; one that failed answers with its failure.
std::optional<Result<ResolvedVersion>> outcome_since(DragonStateWrapper& state,
                                                     std::uint64_t checks_ended) {
  const auto now = Clock::now();
  return state.with_inner([&](const DragonState& s) -> std::optional<Result<ResolvedVersion>> {
    if (auto version = fresh(s, now)) return Result<ResolvedVersion>(std::move(*version));
    if (s.version_checks_ended != checks_ended && s.last_check_failure) {
      return Result<ResolvedVersion>(fail(*s.last_check_failure));
    }
    return std::nullopt;
  });
}

// Called under fetch_lock at the end of every check that runs to an outcome.
template <class T>
void end_check(DragonStateWrapper& state, const Result<T>& outcome) {
  state.with_inner([&](DragonState& s) {
    ++s.version_checks_ended;
    if (outcome) {
      s.last_check_failure.reset();
    } else {
      s.last_check_failure = outcome.error();
    }
  });
}

// The version as checked now, with the ticket of the cache as it is.
ResolvedVersion record(DragonState& s, std::string version, Clock::time_point now) {
  s.version = version;
  s.version_check_time = now;
  return ResolvedVersion{std::move(version), CacheTicket{s.generation}};
}

ResolvedVersion record_version(DragonStateWrapper& state, std::string version) {
  const auto now = Clock::now();
  return state.with_inner([&](DragonState& s) { return record(s, std::move(version), now); });
}

// A change of the cache's content, made under fetch_lock: from its start no ticket issued before
// it, or while it runs, is admitted. It ends with the state it leaves, under one short lock, so
// that no ticket pairs the old version with the new cache; or, on any other path, with the state
// as it was.
class CacheChange {
 public:
  explicit CacheChange(DragonStateWrapper& state) : state_(state) {
    state_.with_inner([](DragonState& s) { ++s.generation; });
  }
  ~CacheChange() {
    if (!ended_) end([](DragonState&) {});
  }
  CacheChange(const CacheChange&) = delete;
  CacheChange& operator=(const CacheChange&) = delete;

  // The cache now holds the version's content.
  ResolvedVersion end_with_version(std::string version) {
    const auto now = Clock::now();
    ResolvedVersion out;
    end([&](DragonState& s) { out = record(s, std::move(version), now); });
    return out;
  }
  // The cache is empty and no version is known.
  void end_without_version() {
    end([](DragonState& s) {
      s.version.reset();
      s.version_check_time.reset();
    });
  }

 private:
  template <class F>
  void end(F fn) {
    state_.with_inner([&](DragonState& s) {
      ++s.generation;
      fn(s);
    });
    ended_ = true;
  }

  DragonStateWrapper& state_;
  bool ended_ = false;
};

// The versioned part of the cache belongs to the old version: it goes, then "version.txt" names
// the new one. A failed write leaves the old name, so the next check repeats the change.
boost::asio::awaitable<Result<ResolvedVersion>> flip_cache(DragonStateWrapper& state,
                                                           net::Runtime& runtime, fs::path root,
                                                           std::string version) {
  CacheChange change(state);
  auto flipped = co_await pool_job(runtime, "cache flip task", [&] {
    clear_versioned_cache(root);
    return atomic_write(version_file(root), version);
  });
  if (!flipped) co_return std::move(flipped).take_error();
  if (!*flipped) co_return std::move(*flipped).take_error();
  co_return change.end_with_version(std::move(version));
}

// A text from the network in a message: quoted, with control characters escaped.
std::string escaped(std::string_view text) {
  return boost::json::serialize(boost::json::string(text));
}

// The version check of a resolution: the CDN's version, and the cache flipped to it when
// "version.txt" names another.
boost::asio::awaitable<Result<ResolvedVersion>> check_version(DragonStateWrapper& state,
                                                              net::Runtime& runtime) {
  auto parts = state_parts(state);
  auto latest = co_await fetch_latest_version(parts.client, state.version_check_limits());
  if (!latest) co_return std::move(latest).take_error();

  auto recorded = co_await pool_job(runtime, "version read task",
                                    [&] { return read_cached_version(parts.cache_dir); });
  if (!recorded) co_return std::move(recorded).take_error();
  if (*recorded != *latest) {
    log::info("", "DDragon version flipped: " + recorded->value_or("none") + " -> " + *latest);
    co_return co_await flip_cache(state, runtime, parts.cache_dir, std::move(*latest));
  }
  co_return record_version(state, std::move(*latest));
}

// The update check: whether the CDN's version differs from the one in memory.
boost::asio::awaitable<Result<bool>> check_for_update(DragonStateWrapper& state,
                                                      net::Runtime& runtime) {
  auto parts = state_parts(state);
  auto latest = co_await fetch_latest_version(parts.client, state.version_check_limits());
  if (!latest) co_return std::move(latest).take_error();

  const auto now = Clock::now();
  const bool same = state.with_inner([&](DragonState& s) {
    if (s.version != *latest) return false;
    s.version_check_time = now;
    return true;
  });
  if (same) co_return false;

  auto flipped = co_await flip_cache(state, runtime, parts.cache_dir, std::move(*latest));
  if (!flipped) co_return std::move(flipped).take_error();
  co_return true;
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
  auto resolved = co_await resolve_version_with_ticket(state, runtime);
  if (!resolved) co_return std::move(resolved).take_error();
  co_return std::move(resolved->text);
}

boost::asio::awaitable<Result<ResolvedVersion>> resolve_version_with_ticket(
    DragonStateWrapper& state, net::Runtime& runtime) {
  auto arrival = arrive(state);
  if (arrival.version) co_return std::move(*arrival.version);
  auto held = co_await state.fetch_lock().lock();
  // Whoever held the lock before may have checked meanwhile. Its failure answers this call too:
  // callers queued behind a silent CDN learn it at once instead of each waiting out a check.
  if (auto outcome = outcome_since(state, arrival.checks_ended)) co_return std::move(*outcome);
  auto checked = co_await check_version(state, runtime);
  end_check(state, checked);
  co_return checked;
}

boost::asio::awaitable<Result<bool>> inner_dd_check_update(DragonStateWrapper& state,
                                                           net::Runtime& runtime) {
  auto held = co_await state.fetch_lock().lock();
  auto checked = co_await check_for_update(state, runtime);
  end_check(state, checked);
  co_return checked;
}

boost::asio::awaitable<Result<void>> inner_dd_clear_cache(DragonStateWrapper& state,
                                                          net::Runtime& runtime) {
  auto held = co_await state.fetch_lock().lock();
  const fs::path root = state.with_inner([](const DragonState& s) { return s.cache_dir; });
  CacheChange change(state);
  auto cleared = co_await pool_job(runtime, "clear cache task", [&]() -> Result<void> {
    std::error_code ec;
    if (!fs::exists(root, ec)) return {};
    if (const auto failed = remove_tree(root)) {
      return fail("Failed to clear cache: " + failed.message());
    }
    fs::create_directory(root, ec);
    if (ec) return fail("Failed to recreate cache dir: " + ec.message());
    return {};
  });
  if (!cleared) co_return std::move(cleared).take_error();
  if (!*cleared) co_return std::move(*cleared).take_error();
  change.end_without_version();
  co_return Result<void>{};
}

}  // namespace pravik::dragon
