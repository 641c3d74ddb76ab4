/*
 * Runs a conditional file write as a pool job, tied to the ticket of the cache it belongs to.
 */
#include "commands/dragon/ticketed_store.hpp"

#include <utility>

#include "commands/dragon/pool_job.hpp"

namespace pravik::dragon {

boost::asio::awaitable<Result<Result<Commit>>> store_with_ticket(
    DragonStateWrapper& state, net::Runtime& runtime, std::string label, std::filesystem::path path,
    std::string bytes, CacheTicket ticket) {
  const std::function<bool()> current = [&state, ticket] { return state.admits(ticket); };
  // The job borrows path, bytes and current from this coroutine's frame, so it must not outlive
  // the await.
  co_return co_await pool_job(runtime, std::move(label), [&] {
    return atomic_write_if(path, bytes, current, state.store_hooks());
  });
}

}  // namespace pravik::dragon
