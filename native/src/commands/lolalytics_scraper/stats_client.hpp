#pragma once
// The statistics service's one kind of request: a GET of STATS_BASE_URL followed by the path,
// with the key in "X-API-Key" and no header of its own besides, answered with the reply's JSON or
// with one error text. Every error is reported to telemetry under the calling command's name
// before it is returned; callers add nothing.
//
// Error texts:
//   - the setting's own text while STATS_BASE_URL or STATS_API_KEY is unusable; nothing is sent;
//   - the HTTP client's text for a request that cannot be sent, a redirect it does not follow or
//     a body it cannot read (one over the body limit included);
//   - "Pravik API {path} → {status}: {body}" for a status outside 2xx, the body cut after 200
//     characters;
//   - "decode: {reason} at line {} column {}" for a 2xx body that is not one JSON value.
// The body is decoded as UTF-8 whatever its Content-Type names, invalid sequences as U+FFFD. The
// key travels in the header only, never in a URL, an error text or a report, and a redirect to
// another origin does not carry it (the HTTP client keeps caller headers to the named origin).
#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/lolalytics_scraper/api_key.hpp"
#include "common/result.hpp"
#include "net/http_client.hpp"

namespace pravik::lolalytics {

// What every statistics command takes from the shared state; a piece that start-up could not
// make is null, and the request fails with a text saying so.
struct Service {
  std::shared_ptr<const PravikApiKey> api_key;
  std::shared_ptr<const net::HttpClient> http;
};

// These only keep a stalled or trickling service from holding a call forever and a runaway reply
// from filling memory; real replies are far from all of them. The deadline ends a reply whose
// bytes keep coming too slowly for the inactivity time-out to notice.
struct Limits {
  net::Timeouts timeouts{.connect = std::chrono::seconds(10),
                         .request = std::chrono::seconds(60),
                         .inactivity = std::chrono::seconds(30)};
  std::size_t body_limit = 64 * 1024 * 1024;
};

struct QueryPair {
  std::string_view key;
  std::optional<std::string> value;  // none: the pair is left out
};

// "?" and the pairs that have a value, as key=value joined by "&", each value percent-encoded and
// the key as it is; the empty text when no pair has a value. An empty value gives "key=".
std::string build_query(std::span<const QueryPair> pairs);

// The reply as a value: members of every object in ascending byte order of their keys, a key
// given twice in one object keeping its later value.
boost::asio::awaitable<Result<boost::json::value>> get_json(Service service, std::string command,
                                                            std::string path, Limits limits = {});

}  // namespace pravik::lolalytics
