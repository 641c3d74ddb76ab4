#pragma once
// Requests to the League Client's local REST interface: https://127.0.0.1:{port}{endpoint} with
// Basic authentication "riot" + token, over one shared client that trusts exactly the League
// Client's root. Success is the body text, decoded by the charset of its Content-Type (UTF-8
// when none is named); every failure is one error text:
//   - a status outside 2xx: "LCU {METHOD} {redacted endpoint} → {code} {reason}"; the body of such
//     an answer is not read, and its connection is closed;
//   - a transport failure: the HTTP client's text, its kind and the full URL, then ": " and the
//     cause ("error sending request for url (...): connect failed: Connection refused"; a failed
//     body read is "request or response body error for url (...): ...").
// The token travels only in the Authorization header, never in a URL or an error text.
#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/lcu/lcu_state.hpp"
#include "common/result.hpp"
#include "lib/telemetry.hpp"
#include "net/http_client.hpp"

namespace pravik::lcu {

// The answer of every League client command started while no client is known.
inline constexpr std::string_view not_connected = "LCU not connected";

// The League Client answers on loopback at once; these only stop one stalled request from
// holding its caller (the rune page lock) forever.
inline constexpr std::chrono::milliseconds connect_timeout{5'000};
inline constexpr std::chrono::milliseconds request_timeout{30'000};

inline constexpr net::Timeouts default_timeouts{.connect = connect_timeout,
                                                .request = request_timeout};

// Where the shared client's root comes from: start-up hands in the LCU_ROOT_CERT setting (its
// PEM text, or the setting's error). Installing again drops a client already built, so the next
// request builds one with the new root.
void install_root_cert(Result<std::string> pem, net::Timeouts timeouts = default_timeouts);

// The installed root's PEM text (or why there is none), for the event WebSocket, which must
// trust the same single root as the REST client.
Result<std::string> lcu_root_cert();

// The shared client, built on first use. Fails with "failed to build LCU HTTP client: {why}";
// the next call tries again.
Result<net::HttpClient> lcu_client();

// method: "GET", "POST", "PUT", "PATCH"; endpoint: a path starting with "/", with an optional
// query already percent-encoded; body: sent as compact JSON when given.
boost::asio::awaitable<Result<std::string>> lcu_request(
    std::string method, LcuConnection connection, std::string endpoint,
    std::optional<boost::json::value> body = std::nullopt);

boost::asio::awaitable<Result<std::string>> lcu_get(LcuConnection connection, std::string endpoint);

boost::asio::awaitable<Result<std::string>> lcu_put(LcuConnection connection, std::string endpoint,
                                                    std::int64_t value);

// "LCU {} {} → {}" for a status outside 2xx.
std::string status_error(std::string_view method, std::string_view endpoint, unsigned status);

// Every League client command ends with this: an error goes to telemetry with whether a client
// is known right now; the result comes back unchanged.
template <class T>
Result<T> report_lcu(const LcuState& state, std::string_view command, Result<T> result) {
  if (!result) {
    const bool connected = state.connected();  // the lock is released before reporting
    telemetry::report_lcu_err(command, result.error(), connected);
  }
  return result;
}

}  // namespace pravik::lcu
