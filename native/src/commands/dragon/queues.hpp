#pragma once
// The queue list from the developer documentation host, in the document's order, through the
// cache-first loader (its file lies in the versioned part of the cache although the list carries
// no version, so each version change downloads it again).
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dragon/dragon_state.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

struct QueueInfo {
  std::int64_t queue_id = 0;
  std::string map;
  std::optional<std::string> description;  // written as null when there is none

  bool operator==(const QueueInfo&) const = default;
};

constexpr auto json_record(json::tag<QueueInfo>) {
  return json::record("struct QueueInfo", json::req("queueId", &QueueInfo::queue_id),
                      json::req("map", &QueueInfo::map),
                      json::opt("description", &QueueInfo::description));
}

inline constexpr std::string_view queues_file = "ddragon/versioned/queues.json";

// GET https://{docs host}/docs/lol/queues.json ("Failed to fetch queues: {}", "Failed to parse
// queues: {}"); the version is not part of the address.
boost::asio::awaitable<Result<std::vector<QueueInfo>>> fetch_queues(net::HttpClient client,
                                                                    std::string version);

boost::asio::awaitable<Result<std::vector<QueueInfo>>> load_queues(DragonStateWrapper& state,
                                                                   net::Runtime& runtime);

}  // namespace pravik::dragon
