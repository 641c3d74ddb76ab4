/*
 * Sends HTTPS requests to the League Client on loopback and turns each outcome into body text or
 * one error text. The GET and PUT helpers go through the general request coroutine, which fetches
 * the shared client from a mutex-guarded slot. That slot also holds the root certificate and
 * timeouts the client is built from, so a root has to be installed before a request can succeed.
 */
#include "commands/lcu/lcu_client.hpp"

#include <mutex>
#include <utility>

#include "commands/lcu/redact.hpp"

namespace pravik::lcu {
namespace {

struct ClientSlot {
  std::mutex m;
  // Starts as an error, so a request made before any install fails with this text.
  Result<std::string> root = fail("setting LCU_ROOT_CERT is missing");
  net::Timeouts timeouts = default_timeouts;
  std::optional<net::HttpClient> client;
};

ClientSlot& slot() {
  static ClientSlot s;
  return s;
}

}  // namespace

void install_root_cert(Result<std::string> pem, net::Timeouts timeouts) {
  auto& s = slot();
  std::lock_guard lock(s.m);
  s.root = std::move(pem);
  s.timeouts = timeouts;
  // Dropped under the same lock that stores the new root, so no later call can get a client built
  // from the old one.
  s.client.reset();
}

Result<std::string> lcu_root_cert() {
  auto& s = slot();
  std::lock_guard lock(s.m);
  return s.root;
}

Result<net::HttpClient> lcu_client() {
  auto& s = slot();
  std::lock_guard lock(s.m);
  // The lock stays held through the build below, so concurrent first callers cannot each build a
  // client.
  if (s.client) return *s.client;
  if (!s.root) return fail("failed to build LCU HTTP client: " + s.root.error());
  auto built = net::HttpClient::create({
      .root_ca_pem = *s.root,
      .timeouts = s.timeouts,
  });
  if (!built) return fail("failed to build LCU HTTP client: " + built.error());
  s.client = *built;
  return std::move(*built);
}

std::string status_error(std::string_view method, std::string_view endpoint, unsigned status) {
  std::string code = std::to_string(status);
  // Pads to three digits, so 7 becomes "007"; the size test also keeps the unsigned subtraction
  // from wrapping on longer codes.
  if (code.size() < 3) code.insert(0, 3 - code.size(), '0');
  std::string text = "LCU ";
  text += method;
  text += ' ';
  text += redact_endpoint(endpoint);
  text += " \u2192 ";
  text += code;
  text += ' ';
  text += net::reason_phrase(status);
  return text;
}

boost::asio::awaitable<Result<std::string>> lcu_request(std::string method,
                                                        LcuConnection connection,
                                                        std::string endpoint,
                                                        std::optional<boost::json::value> body) {
  auto client = lcu_client();
  if (!client) co_return std::move(client).take_error();

  net::HttpRequest req;
  // Copied, not moved, because the status error after the await still needs the method.
  req.method = method;
  req.url = "https://127.0.0.1:" + std::to_string(connection.port) + endpoint;
  req.basic_auth = net::BasicAuth{"riot", std::move(connection.auth_token)};
  if (body) req.json(*body);
  // A failed status is all the caller gets, so its body is not waited for.
  req.read_error_body = false;

  auto res = co_await client->request(std::move(req));
  if (!res) co_return std::move(res).take_error();
  if (!res->ok()) co_return fail(status_error(method, endpoint, res->status()));
  co_return res->text();
}

boost::asio::awaitable<Result<std::string>> lcu_get(LcuConnection connection,
                                                    std::string endpoint) {
  co_return co_await lcu_request("GET", std::move(connection), std::move(endpoint));
}

boost::asio::awaitable<Result<std::string>> lcu_put(LcuConnection connection, std::string endpoint,
                                                    std::int64_t value) {
  co_return co_await lcu_request("PUT", std::move(connection), std::move(endpoint),
                                 boost::json::value(value));
}

}  // namespace pravik::lcu
