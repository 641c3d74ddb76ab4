/*
 * Requests for one key meet in two steps: a short lock on the map finds or creates the shared
 * attempt, then the attempt's own async mutex lets them through one by one.
 */
#include "commands/dragon/single_flight.hpp"

#include <utility>

namespace pravik::dragon {

std::shared_ptr<SingleFlight::Attempt> SingleFlight::join(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto& attempt = attempts_[key];
  if (!attempt) attempt = std::make_shared<Attempt>();
  ++attempt->joined;
  return attempt;
}

void SingleFlight::finish(const std::string& key, const std::shared_ptr<Attempt>& attempt) {
  std::lock_guard lock(mutex_);
  const auto it = attempts_.find(key);
  // The pointer comparison keeps the end of an older attempt from erasing a newer one under the
  // same key.
  if (it != attempts_.end() && it->second == attempt) attempts_.erase(it);
}

boost::asio::awaitable<Result<void>> SingleFlight::run(std::string key, Work work) {
  const std::shared_ptr<Attempt> attempt = join(key);
  // An abort during the work releases the turn with done still false, so the next waiter runs its
  // own work.
  auto turn = co_await attempt->turn.lock();
  if (attempt->done) co_return attempt->outcome;
  Result<void> outcome = co_await work();
  attempt->outcome = outcome;
  attempt->done = true;
  // Requests from now on start afresh; those already waiting take this outcome.
  finish(key, attempt);
  co_return outcome;
}

std::size_t SingleFlight::sharing(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = attempts_.find(key);
  return it == attempts_.end() ? 0 : it->second->joined;
}

}  // namespace pravik::dragon
