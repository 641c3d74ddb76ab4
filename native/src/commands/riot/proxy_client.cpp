#include "commands/riot/proxy_client.hpp"

#include <utility>

#include "common/encode.hpp"

namespace pravik::riot {

std::string proxy_status_error(unsigned status, std::string_view body) {
  switch (status) {
    case 401:
    case 403:
      return "proxy auth failed (check PROXY_API_KEY)";
    case 404:
      return "not found";
    case 429:
      return "rate limited \u2014 try again shortly";
    case 502:
    case 503:
    case 504:
      return "proxy upstream error (" + std::to_string(status) + "): " + std::string(body);
    default:
      return "proxy error (" + std::to_string(status) + "): " + std::string(body);
  }
}

boost::asio::awaitable<Result<std::string>> proxy_get_text(const ProxyConfig& proxy,
                                                           const net::HttpClient& http,
                                                           std::string path) {
  if (!proxy.base_url) co_return fail(proxy.base_url.error());
  if (!proxy.api_key) co_return fail(proxy.api_key.error());

  net::HttpRequest req = net::HttpRequest::get(*proxy.base_url + path);
  req.headers.emplace_back("Authorization", "Bearer " + *proxy.api_key);
  req.timeouts = proxy_timeouts;
  req.body_limit = proxy_body_limit;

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
      co_return fail("Player " + std::string(game_name) + "#" + std::string(tag_line) +
                     " not found");
    }
    co_return std::move(body).take_error();
  }
  auto account = json::parse<RiotAccount>(*body);
  if (!account) co_return fail("decode: " + account.error());
  co_return std::move(account);
}

}  // namespace pravik::riot
