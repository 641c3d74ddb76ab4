#include "commands/lolalytics_scraper/stats_client.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/encode.hpp"
#include "common/utf8.hpp"
#include "json/strict.hpp"
#include "lib/telemetry.hpp"

namespace pravik::lolalytics {
namespace {

namespace bj = boost::json;

constexpr std::size_t status_body_chars = 200;

// Rebuilds every object with its members in ascending byte order of their keys. The parser
// bounds the depth, so the recursion stays shallow.
void sort_members(bj::value& v) {
  if (auto* a = v.if_array()) {
    for (auto& item : *a) sort_members(item);
    return;
  }
  auto* o = v.if_object();
  if (o == nullptr) return;
  std::vector<bj::key_value_pair*> members;
  members.reserve(o->size());
  for (auto& member : *o) {
    sort_members(member.value());
    members.push_back(&member);
  }
  // char_traits<char> compares as unsigned char: byte order, which is code point order in UTF-8.
  std::sort(
      members.begin(), members.end(),
      [](const bj::key_value_pair* a, const bj::key_value_pair* b) { return a->key() < b->key(); });
  bj::object sorted(o->storage());
  sorted.reserve(members.size());
  for (auto* member : members) sorted.emplace(member->key(), std::move(member->value()));
  *o = std::move(sorted);
}

boost::asio::awaitable<Result<bj::value>> fetch(Service service, const std::string& path,
                                                const Limits& limits) {
  if (service.api_key == nullptr) co_return fail("the statistics settings are not registered");
  const PravikApiKey& settings = *service.api_key;
  if (!settings.base_url) co_return fail(settings.base_url.error());
  if (!settings.key) co_return fail(settings.key.error());
  if (service.http == nullptr) co_return fail("the shared HTTP client is not registered");

  auto request = net::HttpRequest::get(*settings.base_url + path);
  request.headers.emplace_back("X-API-Key", *settings.key);
  request.timeouts = limits.timeouts;
  request.body_limit = limits.body_limit;
  auto response = co_await service.http->request(std::move(request));
  if (!response) co_return std::move(response).take_error();

  // Decoded before the status is looked at, so the status text shows the same characters; a
  // valid body (the usual case) is not copied.
  const std::string& raw = response->raw_body();
  std::string decoded;
  std::string_view body = raw;
  if (!utf8::is_valid(raw)) body = decoded = utf8::lossy(raw);
  if (!response->ok()) {
    co_return fail("Pravik API " + path + " \u2192 " + std::to_string(response->status()) + ": " +
                   std::string(utf8::first_chars(body, status_body_chars)));
  }
  auto value = json::parse_keeping_last(body);
  if (!value) co_return fail("decode: " + value.error());
  sort_members(*value);
  co_return std::move(*value);
}

}  // namespace

std::string build_query(std::span<const QueryPair> pairs) {
  std::string query;
  for (const auto& pair : pairs) {
    if (!pair.value) continue;
    query += query.empty() ? '?' : '&';
    query += pair.key;
    query += '=';
    query += encode(*pair.value);
  }
  return query;
}

boost::asio::awaitable<Result<bj::value>> get_json(Service service, std::string command,
                                                   std::string path, Limits limits) {
  auto result = co_await fetch(std::move(service), path, limits);
  if (!result) telemetry::report_err(command, result.error());
  co_return result;
}

}  // namespace pravik::lolalytics
