// The shared HTTPS client: requests by method and absolute https URL, verified TLS, redirects
// within https, a keep-alive pool per host. Copies share one state and one pool.
//
// Limits a caller sets per request (HttpRequest::body_limit, HttpRequest::timeouts; time-outs may
// also be client-wide defaults in ClientOptions::timeouts, which a request's own replace whole),
// with what their failures read:
//   - body_limit: the most bytes of body read, 64 MiB unless the caller says otherwise. A
//     Content-Length above it fails before anything is read or reserved, a chunked or unsized body
//     as soon as it passes it: "request or response body error for url (...): response body larger
//     than the limit of N bytes".
//   - timeouts.connect: name lookup, TCP connect and TLS handshake of a new connection together
//     ("error sending request for url (...): connect timed out after N ms"). An IP literal is
//     connected to directly, so the time-out and an abort cut its whole connect; a host name's
//     lookup runs on Asio's resolver thread, and the request waits for it to end either way.
//   - timeouts.request: the whole request, every redirect hop and the full body included
//     ("request timed out after N ms").
//   - timeouts.inactivity: the longest wait for progress once connected: for sending the request,
//     for the response headers and for each piece of the body ("write timed out after N ms",
//     "read timed out after N ms").
// A time-out or a broken connection before the response headers is "error sending request"; one
// while the body is read is "request or response body error". No time-out is set by default; for
// example the statistics service's requests set {.connect = 10s, .request = 60s,
// .inactivity = 30s}: the inactivity time-out is re-armed by every piece of the body, so only
// the overall deadline ends a body that trickles.
#pragma once

#include "common/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace pravik::net {

namespace asio = boost::asio;

using Header = std::pair<std::string, std::string>;

// Unset: no limit. See the top of this file for what each covers.
struct Timeouts {
  std::optional<std::chrono::milliseconds> connect;
  std::optional<std::chrono::milliseconds> request;
  std::optional<std::chrono::milliseconds> inactivity;
};

inline constexpr std::size_t default_body_limit = 64 * 1024 * 1024;

struct ClientOptions {
  // Trust used for every connection. Null: a context made from root_ca_pem when given (that
  // root and nothing else), else from the system trust store (honours SSL_CERT_FILE).
  std::shared_ptr<asio::ssl::context> tls_context;
  std::optional<std::string> root_ca_pem;
  // Defaults for requests that bring none; none by default.
  Timeouts timeouts;
};

struct BasicAuth {
  std::string user;
  std::string password;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute, https only
  std::optional<BasicAuth> basic_auth;
  std::vector<Header> headers;
  std::optional<std::string> body;
  std::string content_type;          // sent with the body when not empty
  std::optional<Timeouts> timeouts;  // replaces the client's defaults for this request
  std::size_t body_limit = default_body_limit;
  // False: an answer outside 2xx comes back with an empty body, unread, and its connection is
  // closed rather than reused. A redirect is still followed.
  bool read_error_body = true;
  // True: an answer outside 2xx whose body cannot be read whole (cut, stalled, over the limit)
  // comes back with an empty body instead of failing.
  bool error_body_best_effort = false;

  static HttpRequest get(std::string url);
  // Sets the body to the compact JSON text of the value, as application/json.
  HttpRequest& json(const boost::json::value& value);
};

class HttpResponse {
 public:
  HttpResponse(unsigned status, std::vector<Header> headers, std::string body, std::string url);

  unsigned status() const noexcept { return status_; }
  bool ok() const noexcept { return status_ >= 200 && status_ < 300; }
  // The standard reason phrase of the status, or "<unknown status code>".
  std::string_view reason() const;
  const std::vector<Header>& headers() const noexcept { return headers_; }
  // First header of that name, compared without regard to case.
  std::optional<std::string_view> header(std::string_view name) const;
  // The URL that answered, after redirects, without credentials.
  const std::string& url() const noexcept { return url_; }

  std::span<const std::byte> bytes() const noexcept;
  const std::string& raw_body() const noexcept { return body_; }
  // The body as UTF-8 text, decoded from the charset of its Content-Type (UTF-8 when it names
  // none or one that is not known); invalid sequences become U+FFFD.
  std::string text() const;
  // The body parsed as JSON; the error text names the URL and where parsing failed.
  Result<boost::json::value> json() const;

 private:
  unsigned status_;
  std::vector<Header> headers_;
  std::string body_;
  std::string url_;
};

// Reason phrase of a status code, or "<unknown status code>".
std::string_view reason_phrase(unsigned status);

namespace detail {
struct ClientState;
}

class HttpClient {
 public:
  // Fails only when the TLS configuration cannot be built (for example an unreadable root).
  static Result<HttpClient> create(ClientOptions options = {});

  // Sends the request and reads the whole response. A status outside 2xx is not an error; a
  // transport failure is, and its text names the URL and the step that failed. A redirect to
  // another origin carries only the caller's Accept and Content-Type headers, no credentials;
  // one that would resend a body there (307, 308) fails. Runs on the caller's executor; an abort
  // of the caller ends it at once.
  asio::awaitable<Result<HttpResponse>> request(HttpRequest request) const;
  asio::awaitable<Result<HttpResponse>> get(std::string url) const;

 private:
  explicit HttpClient(std::shared_ptr<detail::ClientState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::ClientState> state_;
};

}  // namespace pravik::net
