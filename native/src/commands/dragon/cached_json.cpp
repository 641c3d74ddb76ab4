/*
 * Reads, removes and stores cache files as jobs on the blocking pool, so that cached_json can
 * await each step around its download. A job that ends abnormally during the read or the store
 * fails the load. A removal that goes wrong, or a write that fails inside its job, leaves the load
 * to go on.
 */
#include "commands/dragon/cached_json.hpp"

#include <system_error>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/pool_job.hpp"
#include "commands/dragon/ticketed_store.hpp"
#include "lib/log.hpp"
#include "lib/telemetry.hpp"

namespace pravik::dragon::detail {

namespace {

void complain(const std::string& message) {
  log::error("dragon", message);
  telemetry::report_err("dragon", message);
}

}  // namespace

boost::asio::awaitable<Result<std::optional<std::string>>> read_cache_file(
    net::Runtime& runtime, std::filesystem::path path) {
  co_return co_await pool_job(runtime, "cache read task", [&] { return read_text_file(path); });
}

boost::asio::awaitable<void> drop_corrupt_cache_file(net::Runtime& runtime,
                                                     std::filesystem::path path,
                                                     std::string reason) {
  complain("cache parse failed for " + cache_file_name(path) + " (" + reason + "); refetching");
  // Whatever the removal does, the download that follows replaces the file or fails the call.
  auto removed = co_await pool_job(runtime, "cache remove task", [&] {
    // The overload with an error code returns instead of throwing, so a file that cannot be
    // deleted does not end the job abnormally.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  });
  (void)removed;
}

boost::asio::awaitable<Result<void>> store_cache_file(DragonStateWrapper& state,
                                                      net::Runtime& runtime, CacheFile file,
                                                      std::string bytes) {
  // Superseded (a version change or a clearing of the cache overtook it): nothing is stored.
  auto written = co_await store_with_ticket(state, runtime, "cache write task", file.path,
                                            std::move(bytes), file.ticket);
  // Two results are nested here: the outer one fails when the pool job broke down, the inner one
  // when the write did.
  if (!written) co_return std::move(written).take_error();
  if (!*written) {
    complain("cache write failed for " + cache_file_name(file.path) + ": " + written->error());
  }
  co_return Result<void>{};
}

// An exception_ptr shows its message only once rethrown. A std::runtime_error("bad") gives
// "serialize cache: bad"; a thrown object outside std::exception gets the fixed text.
std::string serialize_failure(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return std::string("serialize cache: ") + e.what();
  } catch (...) {
    return "serialize cache: unknown failure";
  }
}

}  // namespace pravik::dragon::detail
