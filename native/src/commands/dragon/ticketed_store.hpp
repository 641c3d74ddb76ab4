#pragma once
// Stores of fetched content (images, data files) into the game-data cache, without a lock: each
// holds the ticket of the cache its content belongs to and commits only while the state admits it,
// asked before anything is written and again just before the rename. Stores therefore run side by
// side on the blocking pool and never wait for a version check; a version change or a clearing of
// the cache that begins meanwhile makes them superseded, and nothing of theirs stays in the cache.
#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <string>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "common/result.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

// The outer error is the pool job's ("{label}: {}"), the inner one atomic_write's.
boost::asio::awaitable<Result<Result<Commit>>> store_with_ticket(
    DragonStateWrapper& state, net::Runtime& runtime, std::string label, std::filesystem::path path,
    std::string bytes, CacheTicket ticket);

}  // namespace pravik::dragon
