#pragma once
// Downloads from the static-data services. Each one is bounded: a connect time-out, an
// inactivity time-out, an overall deadline and a body limit, so that a stalled or trickling
// service fails the request instead of holding its caller (and, for the version check, the
// game-data lock with every command behind it) for ever.
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "commands/dragon/static_data.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"
#include "net/http_client.hpp"

namespace pravik::dragon {

struct DownloadLimits {
  net::Timeouts timeouts;
  std::size_t body_limit = net::default_body_limit;
};

// A line slower than this on average is not worth waiting for: the deadline of a download lets
// the largest body it allows arrive at this rate.
inline constexpr std::size_t slowest_bytes_per_second = 128 * 1024;

// A minute for any reply, and the time the largest body allowed takes at the slowest rate: an
// inactivity time-out alone never ends a body that arrives a byte at a time.
constexpr std::chrono::milliseconds download_deadline(std::size_t body_limit) {
  return std::chrono::seconds(60) +
         std::chrono::milliseconds(body_limit / slowest_bytes_per_second * 1000);
}

// The largest document (the item list) is well under a megabyte, the largest image a few.
inline constexpr std::size_t download_body_limit = std::size_t{16} * 1024 * 1024;

inline constexpr DownloadLimits download_limits{
    .timeouts = {.connect = std::chrono::seconds(10),
                 .request = download_deadline(download_body_limit),
                 .inactivity = std::chrono::seconds(30)},
    .body_limit = download_body_limit,
};

// A plain GET without extra headers, under the limits.
net::HttpRequest static_get(std::string url, const DownloadLimits& limits = download_limits);

struct DocumentBody {
  std::string text;  // decoded by the charset of its Content-Type
  std::string url;   // the URL that answered
};

// GETs one document and reads its body whatever the status: documents are judged by their
// content alone. A request that cannot be sent or answered (or whose service origin is not
// usable) gives "Failed to fetch {what}: {why}", a body that cannot be read whole
// "Failed to parse {what}: {why}".
boost::asio::awaitable<Result<DocumentBody>> fetch_document_body(
    net::HttpClient client, StaticService service, std::string path, std::string what,
    DownloadLimits limits = download_limits);

// Whether a failed request's text says the body could not be read whole (the response had been
// answered) rather than that the request was not sent or answered.
bool is_body_failure(std::string_view why);

// "Failed to parse {what}: error decoding response body for url ({url}): {reason}".
std::string decode_error(std::string_view what, std::string_view url, std::string_view reason);

// fetch_document_body, then the body read strictly as one T.
template <class T>
boost::asio::awaitable<Result<T>> fetch_document(net::HttpClient client, StaticService service,
                                                 std::string path, std::string what,
                                                 DownloadLimits limits = download_limits) {
  auto body =
      co_await fetch_document_body(std::move(client), service, std::move(path), what, limits);
  if (!body) co_return std::move(body).take_error();
  auto document = json::parse<T>(body->text);
  if (!document) co_return fail(decode_error(what, body->url, document.error()));
  co_return std::move(*document);
}

}  // namespace pravik::dragon
