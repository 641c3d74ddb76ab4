/*
 * Loads the queue list by way of the cache; the document already has the answer's shape, so it is
 * parsed straight into the records.
 */
#include "commands/dragon/queues.hpp"

#include <utility>

#include "commands/dragon/cached_json.hpp"
#include "commands/dragon/download.hpp"

namespace pravik::dragon {

// The version goes unused, but the parameter keeps the signature shared by the fetch functions
// given to load_cached.
boost::asio::awaitable<Result<std::vector<QueueInfo>>> fetch_queues(net::HttpClient client,
                                                                    std::string /*version*/) {
  co_return co_await fetch_document<std::vector<QueueInfo>>(std::move(client), StaticService::docs,
                                                            std::string(paths::queues), "queues");
}

boost::asio::awaitable<Result<std::vector<QueueInfo>>> load_queues(DragonStateWrapper& state,
                                                                   net::Runtime& runtime) {
  co_return co_await load_cached<std::vector<QueueInfo>>(state, runtime, queues_file, fetch_queues);
}

}  // namespace pravik::dragon
