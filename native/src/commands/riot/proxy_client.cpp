/*
 * Sends one GET to the lookup proxy and reduces the outcome to a body text or a single error text.
 * proxy_get_text checks the settings, builds the request and awaits it, then leaves the wording of
 * a refused status to proxy_status_error. fetch_riot_account builds on it: it encodes the Riot ID
 * into the path, rewords a missing account and parses the body. Nothing is kept between calls.
 */
#include "commands/riot/proxy_client.hpp"

#include <utility>

#include "common/encode.hpp"
#include "common/utf8.hpp"

namespace pravik::riot {
namespace {

// A status text carries the start of the body only: an error page can be as large as the body
// limit, and the text goes to the page and to telemetry.
constexpr std::size_t status_body_chars = 200;

// Status 500 with body "oops" and the text "proxy error" gives "proxy error (500): oops".
std::string with_body(std::string_view text, unsigned status, std::string_view body) {
  return std::string(text) + " (" + std::to_string(status) +
         "): " + std::string(utf8::first_chars(body, status_body_chars));
}

}  // namespace

std::string proxy_status_error(unsigned status, std::string_view body) {
  switch (status) {
    case 401:
    case 403:
      return "proxy auth failed (check PROXY_API_KEY)";
    // fetch_riot_account compares against this exact text to recognise a 404, so the two must
    // change together.
    case 404:
      return "not found";
    case 429:
      return "rate limited \u2014 try again shortly";
    case 502:
    case 503:
    case 504:
      return with_body("proxy upstream error", status, body);
    default:
      return with_body("proxy error", status, body);
  }
}

boost::asio::awaitable<Result<std::string>> proxy_get_text(const ProxyConfig& proxy,
                                                           const net::HttpClient& http,
                                                           std::string path,
                                                           net::Timeouts timeouts) {
  // Checked before anything is built; when both settings are unusable, the base URL's error is the
  // one reported.
  if (!proxy.base_url) co_return fail(proxy.base_url.error());
  if (!proxy.api_key) co_return fail(proxy.api_key.error());

  // Plain concatenation: no slash is added or removed between the two parts.
  net::HttpRequest req = net::HttpRequest::get(*proxy.base_url + path);
  req.headers.emplace_back("Authorization", "Bearer " + *proxy.api_key);
  req.timeouts = timeouts;
  req.body_limit = proxy_body_limit;
  // An error answer keeps its status text when its body does not arrive.
  req.error_body_best_effort = true;

  auto res = co_await http.request(std::move(req));
  if (!res) co_return std::move(res).take_error();
  if (!res->ok()) co_return fail(proxy_status_error(res->status(), res->text()));
  co_return res->text();
}

boost::asio::awaitable<Result<RiotAccount>> fetch_riot_account(const ProxyConfig& proxy,
                                                               const net::HttpClient& http,
                                                               std::string_view game_name,
                                                               std::string_view tag_line) {
  auto body = co_await proxy_get_text(
      proxy, http, "/v1/account/by-riot-id/" + encode(game_name) + "/" + encode(tag_line));
  if (!body) {
    if (body.error() == "not found") {
      // Uses the names as typed, not their encoded form, because this text is meant to be read:
      // "Player Jane Doe#EUW not found".
      co_return fail("Player " + std::string(game_name) + "#" + std::string(tag_line) +
                     " not found");
    }
    co_return std::move(body).take_error();
  }
  auto account = json::parse<RiotAccount>(*body);
  // The prefix tells an unreadable body apart from a failed request, whose error is passed on
  // unchanged above.
  if (!account) co_return fail("decode: " + account.error());
  co_return std::move(account);
}

}  // namespace pravik::riot
