#pragma once
// Requests to the player lookup proxy: GET {PROXY_BASE_URL}{path} with the bearer
// "Authorization" header, over the shared HTTPS client. Success is the body text; every failure
// is one error text:
//   - PROXY_BASE_URL or PROXY_API_KEY unusable: the setting's own error text, and nothing is sent;
//   - a status outside 2xx: the text of proxy_status_error();
//   - a transport failure: the HTTP client's text, which names the full URL (never the key).
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "commands/riot/proxy_config.hpp"
#include "commands/riot/records.hpp"
#include "common/result.hpp"
#include "net/http_client.hpp"

namespace pravik::riot {

// The proxy answers in well under a second; these only keep a dead, stalled or trickling proxy
// from leaving the page's call pending for ever (the deadline ends a reply whose bytes keep
// coming too slowly for the inactivity time-out to notice).
inline constexpr net::Timeouts proxy_timeouts{.connect = std::chrono::seconds(10),
                                              .request = std::chrono::seconds(60),
                                              .inactivity = std::chrono::seconds(30)};
// Far above a page of match history (a few hundred kilobytes); a body beyond it fails as a body
// error rather than filling memory.
inline constexpr std::size_t proxy_body_limit = net::default_body_limit;

// path: begins with "/", its values already encoded; it may carry a query. Tests may give
// shorter time-outs.
boost::asio::awaitable<Result<std::string>> proxy_get_text(const ProxyConfig& proxy,
                                                           const net::HttpClient& http,
                                                           std::string path,
                                                           net::Timeouts timeouts = proxy_timeouts);

// The error text of a status outside 2xx, from the status and the body as text; of the body only
// its first 200 characters are kept, never a part of one.
std::string proxy_status_error(unsigned status, std::string_view body);

// The account lookup shared by two commands: "Player {gameName}#{tagLine} not found" for a 404,
// "decode: {reason}" for a body that is not a RiotAccount.
boost::asio::awaitable<Result<RiotAccount>> fetch_riot_account(const ProxyConfig& proxy,
                                                               const net::HttpClient& http,
                                                               std::string_view game_name,
                                                               std::string_view tag_line);

}  // namespace pravik::riot
