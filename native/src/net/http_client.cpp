#include "net/http_client.hpp"

#include "net/charset.hpp"
#include "net/header_text.hpp"
#include "net/tls.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/json/parser.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/stream_parser.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <openssl/evp.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

namespace pravik::net {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace urls = boost::urls;
using boost::system::error_code;

namespace {

constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);
constexpr int max_redirects = 10;
constexpr std::size_t max_idle_per_host = 8;
constexpr auto max_idle_time = std::chrono::seconds(30);
constexpr std::size_t header_limit = 128 * 1024;

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Best effort for text that is not a URL at all: never show what looks like user:password@.
std::string redact_unparsed(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const auto authority = scheme_end + 3;
  const auto at = url.find('@', authority);
  const auto slash = url.find_first_of("/?#", authority);
  if (at == std::string_view::npos || (slash != std::string_view::npos && at > slash)) {
    return std::string(url);
  }
  return std::string(url.substr(0, authority)) + std::string(url.substr(at + 1));
}

// One parsed https URL.
struct Target {
  urls::url url;
  std::string host;  // for sockets and certificates: a name or a bare address
  std::uint16_t port = 443;
  std::string host_header;
  std::string request_target;
  std::string display;  // for messages: no credentials, no fragment

  std::string origin() const { return host + ":" + std::to_string(port); }
};

std::string error_for(std::string_view kind, const std::string& display, std::string_view detail) {
  std::string text(kind);
  text += " for url (";
  text += display;
  text += ")";
  if (!detail.empty()) {
    text += ": ";
    text += detail;
  }
  return text;
}

Result<Target> parse_target(std::string_view text) {
  auto parsed = urls::parse_uri(text);
  if (!parsed) {
    return Error{error_for("builder error", redact_unparsed(text), "invalid url")};
  }
  Target t;
  t.url = *parsed;
  {
    urls::url shown = t.url;
    shown.remove_userinfo();
    shown.remove_fragment();
    t.display = std::string(shown.buffer());
  }
  if (t.url.scheme_id() != urls::scheme::https) {
    return Error{error_for("builder error", t.display,
                           "unsupported scheme \"" + std::string(t.url.scheme()) + "\"")};
  }
  t.host = t.url.host_address();
  if (t.host.empty()) return Error{error_for("builder error", t.display, "url has no host")};
  const bool ipv6 = t.url.host_type() == urls::host_type::ipv6;
  if (t.url.host_type() == urls::host_type::name) {
    std::transform(t.host.begin(), t.host.end(), t.host.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
  }
  if (t.url.has_port() && !t.url.port().empty()) {
    t.port = t.url.port_number();
    if (t.port == 0) return Error{error_for("builder error", t.display, "invalid port")};
  }
  t.host_header = ipv6 ? "[" + t.host + "]" : t.host;
  if (t.port != 443) t.host_header += ":" + std::to_string(t.port);
  t.request_target = std::string(t.url.encoded_path());
  if (t.request_target.empty()) t.request_target = "/";
  if (t.url.has_query()) {
    t.request_target += "?";
    t.request_target += t.url.encoded_query();
  }
  return t;
}

Result<void> validate(const HttpRequest& req) {
  if (!is_header_name(req.method)) return Error{"invalid method \"" + req.method + "\""};
  for (const auto& [name, value] : req.headers) {
    if (!is_header_name(name)) return Error{"invalid header name \"" + name + "\""};
    if (!is_header_value(value)) return Error{"invalid value for header \"" + name + "\""};
  }
  if (!is_header_value(req.content_type)) return Error{"invalid content type"};
  if (req.basic_auth &&
      (!is_header_value(req.basic_auth->user) || !is_header_value(req.basic_auth->password))) {
    // The credentials are base64 encoded, but a line break in them is certainly a mistake.
    return Error{"invalid basic auth credentials"};
  }
  return {};
}

bool is_idempotent(std::string_view method) {
  for (std::string_view m : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE"}) {
    if (method == m) return true;
  }
  return false;
}

// Failures that mean an idle connection was closed by the server before it saw our request.
bool is_stale_connection_error(const error_code& ec) {
  return ec == http::error::end_of_stream || ec == asio::error::eof ||
         ec == ssl::error::stream_truncated || ec == asio::error::connection_reset ||
         ec == asio::error::broken_pipe;
}

// A pooled connection the server has closed (or sent something unasked on) is readable.
bool looks_alive(TlsStream& stream) {
  pollfd fd{};
  fd.fd = stream.lowest_layer().native_handle();
  fd.events = POLLIN;
  return ::poll(&fd, 1, 0) == 0;
}

std::string format_ms(std::chrono::milliseconds d) {
  return std::to_string(d.count()) + " ms";
}

}  // namespace

namespace detail {

struct ClientState : std::enable_shared_from_this<ClientState> {
  std::shared_ptr<ssl::context> tls;
  Timeouts timeouts;

  struct Idle {
    std::unique_ptr<TlsStream> stream;
    Clock::time_point since;
    const asio::execution_context* context;
  };
  std::mutex m;
  std::unordered_map<std::string, std::vector<Idle>> idle;

  std::unique_ptr<TlsStream> take_idle(const std::string& origin,
                                       const asio::execution_context& context) {
    std::vector<Idle> drop;  // closed outside the lock
    std::unique_ptr<TlsStream> found;
    {
      std::lock_guard lock(m);
      auto it = idle.find(origin);
      if (it == idle.end()) return nullptr;
      auto& list = it->second;
      const auto now = Clock::now();
      while (!list.empty() && !found) {
        Idle entry = std::move(list.back());
        list.pop_back();
        if (entry.context == &context && now - entry.since < max_idle_time &&
            looks_alive(*entry.stream)) {
          found = std::move(entry.stream);
        } else {
          drop.push_back(std::move(entry));
        }
      }
    }
    return found;
  }

  void put_idle(const std::string& origin, std::unique_ptr<TlsStream> stream,
                asio::execution_context& context);

  // Closes the idle connections of a context that is shutting down.
  void drop_context(const asio::execution_context& context) {
    std::vector<Idle> drop;
    std::lock_guard lock(m);
    for (auto& [origin, list] : idle) {
      std::erase_if(list, [&](Idle& entry) {
        if (entry.context != &context) return false;
        drop.push_back(std::move(entry));
        return true;
      });
    }
  }
};

// Idle sockets must not outlive their io_context, while a client may well outlive the run time.
// This service of the context closes them when the context shuts down.
class PoolReaper : public asio::execution_context::service {
 public:
  using key_type = PoolReaper;
  static inline asio::execution_context::id id;

  explicit PoolReaper(asio::execution_context& context) : service(context) {}

  void track(const std::shared_ptr<ClientState>& client) {
    std::lock_guard lock(m_);
    std::erase_if(clients_, [](const std::weak_ptr<ClientState>& w) { return w.expired(); });
    for (const auto& w : clients_) {
      if (!w.owner_before(client) && !client.owner_before(w)) return;
    }
    clients_.push_back(client);
  }

 private:
  void shutdown() override {
    std::vector<std::weak_ptr<ClientState>> clients;
    {
      std::lock_guard lock(m_);
      clients.swap(clients_);
    }
    for (auto& w : clients) {
      if (auto client = w.lock()) client->drop_context(context());
    }
  }

  std::mutex m_;
  std::vector<std::weak_ptr<ClientState>> clients_;
};

void ClientState::put_idle(const std::string& origin, std::unique_ptr<TlsStream> stream,
                           asio::execution_context& context) {
  asio::use_service<PoolReaper>(context).track(shared_from_this());
  std::lock_guard lock(m);
  auto& list = idle[origin];
  if (list.size() >= max_idle_per_host) list.erase(list.begin());
  list.push_back(Idle{std::move(stream), Clock::now(), &context});
}

}  // namespace detail

namespace {

using Parser = http::response_parser<http::string_body>;

struct Exchange {
  std::optional<HttpResponse> response;
  std::string error;
  bool retry = false;  // a reused connection turned out closed; try a fresh one
};

http::request<http::string_body> build_message(const HttpRequest& req, const Target& t) {
  http::request<http::string_body> msg;
  msg.version(11);
  msg.method_string(req.method);
  msg.target(t.request_target);
  msg.set(http::field::host, t.host_header);
  msg.set(http::field::accept, "*/*");
  for (const auto& [name, value] : req.headers) {
    if (iequals(name, "accept")) msg.erase(http::field::accept);
  }
  for (const auto& [name, value] : req.headers) msg.insert(name, value);
  if (req.basic_auth) {
    msg.set(http::field::authorization,
            basic_authorization(req.basic_auth->user, req.basic_auth->password));
  }
  if (req.body) {
    msg.body() = *req.body;
    if (!req.content_type.empty()) msg.set(http::field::content_type, req.content_type);
  }
  msg.prepare_payload();
  return msg;
}

// The deadline of each step once connected: the sooner of the request's end and, when set, the
// inactivity limit counted from the start of the step.
class StepDeadline {
 public:
  StepDeadline(Deadline& deadline, std::optional<Clock::time_point> request_end,
               std::optional<std::chrono::milliseconds> request_limit,
               std::optional<std::chrono::milliseconds> inactivity)
      : deadline_(deadline), request_end_(request_end), inactivity_(inactivity) {
    if (request_limit) request_timed_out_ = "request timed out after " + format_ms(*request_limit);
  }

  // step: "read" or "write".
  void arm(std::string_view step) {
    if (!inactivity_) {
      if (!armed_) deadline_.expires_at(request_end_, request_timed_out_);
      armed_ = true;
      return;
    }
    const auto idle_end = Clock::now() + *inactivity_;
    if (request_end_ && *request_end_ <= idle_end) {
      deadline_.expires_at(request_end_, request_timed_out_);
    } else {
      deadline_.expires_at(idle_end,
                           std::string(step) + " timed out after " + format_ms(*inactivity_));
    }
  }

  const std::string& request_timed_out() const { return request_timed_out_; }

 private:
  Deadline& deadline_;
  std::optional<Clock::time_point> request_end_;
  std::optional<std::chrono::milliseconds> inactivity_;
  std::string request_timed_out_;
  bool armed_ = false;
};

std::string too_large(std::size_t limit) {
  return "response body larger than the limit of " + std::to_string(limit) + " bytes";
}

// One request on one connection: pooled when possible, else freshly connected.
asio::awaitable<Exchange> exchange(std::shared_ptr<detail::ClientState> state,
                                   const HttpRequest& req, const Target& t,
                                   std::optional<Clock::time_point> request_deadline,
                                   bool allow_reuse) {
  const auto ex = co_await asio::this_coro::executor;
  asio::execution_context& context = asio::query(ex, asio::execution::context);
  const Timeouts& timeouts = req.timeouts ? *req.timeouts : state->timeouts;
  const std::string origin = t.origin();
  const auto fail = [&](std::string_view kind, std::string_view detail) {
    Exchange e;
    e.error = error_for(kind, t.display, detail);
    return e;
  };
  constexpr std::string_view sending = "error sending request";
  constexpr std::string_view body_error = "request or response body error";

  Deadline deadline(ex);
  StepDeadline step(deadline, request_deadline, timeouts.request, timeouts.inactivity);

  std::unique_ptr<TlsStream> stream = allow_reuse ? state->take_idle(origin, context) : nullptr;
  const bool reused = stream != nullptr;
  if (!stream) {
    stream = std::make_unique<TlsStream>(ex, *state->tls);
    std::optional<Clock::time_point> connect_deadline;
    std::string what;
    if (timeouts.connect) {
      connect_deadline = Clock::now() + *timeouts.connect;
      what = "connect timed out after " + format_ms(*timeouts.connect);
    }
    if (request_deadline && (!connect_deadline || *request_deadline < *connect_deadline)) {
      connect_deadline = request_deadline;
      what = step.request_timed_out();
    }
    deadline.expires_at(connect_deadline, std::move(what));
    auto connected = co_await connect_tls(*stream, t.host, t.port, deadline);
    if (!connected) co_return fail(sending, connected.error());
  }
  deadline.watch(stream.get());

  auto msg = build_message(req, t);
  step.arm("write");
  auto [wec, written] = co_await http::async_write(*stream, msg, tuple_awaitable);
  (void)written;
  if (deadline.expired()) co_return fail(sending, deadline.what());
  if (wec) {
    if (reused && is_idempotent(req.method) && is_stale_connection_error(wec)) {
      co_return Exchange{.retry = true};
    }
    co_return fail(sending, "write failed: " + wec.message());
  }

  beast::flat_buffer buffer;
  std::optional<Parser> parser;
  bool received = false;
  for (;;) {
    parser.emplace();
    // The body limit is applied once the status is known: an answer whose body goes unread may
    // announce any length.
    parser->body_limit(boost::none);
    parser->header_limit(header_limit);
    if (req.method == "HEAD") parser->skip(true);
    error_code rec;
    while (!rec && !parser->is_header_done()) {
      step.arm("read");
      auto [ec, n] = co_await http::async_read_some(*stream, buffer, *parser, tuple_awaitable);
      received = received || n > 0 || buffer.size() > 0;
      rec = ec;
    }
    if (deadline.expired()) co_return fail(sending, deadline.what());
    if (rec) {
      if (reused && !received && is_idempotent(req.method) && is_stale_connection_error(rec)) {
        co_return Exchange{.retry = true};
      }
      co_return fail(sending, "read failed: " + rec.message());
    }
    const unsigned status = parser->get().result_int();
    // Interim answers (100 Continue and the like) precede the real one.
    if (status >= 200 || status == 101) break;
  }

  const unsigned status = parser->get().result_int();
  const bool success = status >= 200 && status < 300;
  bool body_wanted = req.read_error_body || success;
  // What a failed body read gives: the request's failure, or, for an error answer whose body is
  // only best effort, the answer without its body.
  bool body_lost = false;
  const auto body_failed = [&](std::string_view detail) {
    if (!success && req.error_body_best_effort) {
      body_lost = true;
      return std::optional<Exchange>();
    }
    return std::optional<Exchange>(fail(body_error, detail));
  };
  if (body_wanted && !parser->is_done()) {
    // Checked here, before the body reader reserves room for the announced length.
    if (const auto length = parser->content_length(); length && *length > req.body_limit) {
      if (auto failed = body_failed(too_large(req.body_limit))) co_return std::move(*failed);
    }
    parser->body_limit(std::uint64_t(req.body_limit));  // chunked and unsized bodies
    while (!body_lost && !parser->is_done()) {
      step.arm("read");
      auto [ec, n] = co_await http::async_read_some(*stream, buffer, *parser, tuple_awaitable);
      (void)n;
      std::optional<std::string> failure;
      if (deadline.expired()) {
        failure = deadline.what();
      } else {
        if (ec == ssl::error::stream_truncated && parser->need_eof()) {
          // The body runs to the end of the connection and the server skipped close_notify.
          ec = {};
          parser->put_eof(ec);
        }
        if (ec == http::error::body_limit) {
          failure = too_large(req.body_limit);
        } else if (ec) {
          failure = ec.message();
        }
      }
      if (failure) {
        if (auto failed = body_failed(*failure)) co_return std::move(*failed);
      }
    }
  }
  // The lost body is dropped, and the connection closes with the stream.
  if (body_lost) body_wanted = false;

  deadline.expires_at(std::nullopt, {});
  auto& res = parser->get();
  // An unread body leaves the connection mid-answer: it closes with the stream.
  if (body_wanted && res.keep_alive() && parser->is_done() && buffer.size() == 0) {
    state->put_idle(origin, std::move(stream), context);
  }

  std::vector<Header> headers;
  for (const auto& field : res) {
    headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  std::string body = body_wanted ? std::move(res.body()) : std::string();
  Exchange e;
  e.response.emplace(res.result_int(), std::move(headers), std::move(body), t.display);
  co_return e;
}

bool is_redirect(unsigned status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

asio::awaitable<std::optional<Result<HttpResponse>>> run_request(
    std::shared_ptr<detail::ClientState> state, HttpRequest req) {
  auto target = parse_target(req.url);
  if (!target) co_return Error{target.error()};
  if (auto valid = validate(req); !valid) {
    co_return Error{error_for("builder error", target->display, valid.error())};
  }
  const Timeouts& timeouts = req.timeouts ? *req.timeouts : state->timeouts;
  std::optional<Clock::time_point> request_deadline;
  if (timeouts.request) request_deadline = Clock::now() + *timeouts.request;

  for (int hop = 0;; ++hop) {
    auto e = co_await exchange(state, req, *target, request_deadline, true);
    if (e.retry) e = co_await exchange(state, req, *target, request_deadline, false);
    if (!e.response) co_return Error{std::move(e.error)};

    HttpResponse& res = *e.response;
    const auto location = res.header("location");
    if (!is_redirect(res.status()) || !location) co_return std::move(res);
    if (hop == max_redirects) {
      co_return Error{error_for("error following redirect", target->display,
                                "too many redirects (" + std::to_string(max_redirects) + ")")};
    }
    auto ref = urls::parse_uri_reference(*location);
    urls::url next;
    if (!ref || !urls::resolve(target->url, *ref, next)) {
      co_return Error{error_for("error following redirect", target->display,
                                "invalid location \"" + redact_unparsed(*location) + "\"")};
    }
    if (next.scheme_id() != urls::scheme::https) {
      urls::url shown = next;
      shown.remove_userinfo();
      co_return Error{
          error_for("error following redirect", target->display,
                    "refusing redirect to non-https url (" + std::string(shown.buffer()) + ")")};
    }
    auto next_target = parse_target(next.buffer());
    if (!next_target) co_return Error{next_target.error()};

    const unsigned status = res.status();
    const bool cross_origin = next_target->origin() != target->origin();
    if (status == 301 || status == 302 || status == 303) {
      // Browsers and most clients re-send these as a plain GET without the body.
      if (req.method != "HEAD") req.method = "GET";
      req.body.reset();
      req.content_type.clear();
      std::erase_if(req.headers, [](const Header& h) {
        return iequals(h.first, "content-type") || iequals(h.first, "content-length") ||
               iequals(h.first, "content-encoding") || iequals(h.first, "transfer-encoding");
      });
    } else if (cross_origin && req.body) {
      // 307 and 308 keep the body; what was meant for one host is not handed to another.
      co_return Error{error_for(
          "error following redirect", target->display,
          "refusing to resend the request body to another origin (" + next_target->display + ")")};
    }
    if (cross_origin) {
      // Keys, tokens and cookies are for the host the caller named.
      req.basic_auth.reset();
      std::erase_if(req.headers, [](const Header& h) {
        return !iequals(h.first, "accept") && !iequals(h.first, "content-type");
      });
    }
    target = std::move(next_target);
  }
}

}  // namespace

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

HttpRequest& HttpRequest::json(const boost::json::value& value) {
  body = boost::json::serialize(value);
  content_type = "application/json";
  return *this;
}

HttpResponse::HttpResponse(unsigned status, std::vector<Header> headers, std::string body,
                           std::string url)
    : status_(status), headers_(std::move(headers)), body_(std::move(body)), url_(std::move(url)) {}

std::string_view reason_phrase(unsigned status) {
  // Beast's table, brought in line with the RFC 9110 names and the IANA registry.
  switch (status) {
    case 103:
      return "Early Hints";
    case 413:
      return "Content Too Large";
    case 422:
      return "Unprocessable Content";
    case 425:
      return "Too Early";
    case 444:
    case 499:
    case 599:
      return "<unknown status code>";
  }
  const auto known = http::int_to_status(status);
  if (known == http::status::unknown) return "<unknown status code>";
  const auto text = http::obsolete_reason(known);
  return {text.data(), text.size()};
}

std::string_view HttpResponse::reason() const {
  return reason_phrase(status_);
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers_) {
    if (iequals(k, name)) return std::string_view(v);
  }
  return std::nullopt;
}

std::span<const std::byte> HttpResponse::bytes() const noexcept {
  return std::as_bytes(std::span(body_.data(), body_.size()));
}

std::string HttpResponse::text() const {
  const auto type = header("content-type");
  return decode_text(body_, type ? charset_of(*type) : std::string());
}

Result<boost::json::value> HttpResponse::json() const {
  boost::json::stream_parser p;
  error_code ec;
  const std::size_t used = p.write_some(body_.data(), body_.size(), ec);
  std::size_t at = used;
  if (!ec && used < body_.size()) ec = boost::json::error::extra_data;
  if (!ec) {
    p.finish(ec);
    at = body_.size();
  }
  if (ec) {
    return Error{error_for("error decoding response body", url_,
                           ec.message() + " at byte " + std::to_string(at))};
  }
  return p.release();
}

Result<HttpClient> HttpClient::create(ClientOptions options) {
  auto state = std::make_shared<detail::ClientState>();
  if (options.tls_context) {
    state->tls = std::move(options.tls_context);
  } else {
    auto ctx = make_tls_context(options.root_ca_pem);
    if (!ctx) return Error{ctx.error()};
    state->tls = std::move(*ctx);
  }
  state->timeouts = options.timeouts;
  return HttpClient(std::move(state));
}

namespace {

// Carries an abort of the caller over to the request's strand. It is shared with every hand-over
// still queued, and it is touched only on that strand, where it also learns that the request has
// ended: an abort that arrives after the end finds it alive and does nothing. (Letting co_spawn
// forward the caller's cancellation instead queues a pointer into the caller's cancellation slot,
// which is freed as soon as the caller resumes.)
struct AbortRelay {
  asio::cancellation_signal signal;
  bool ended = false;
};

asio::awaitable<std::optional<Result<HttpResponse>>> run_relayed(
    std::shared_ptr<AbortRelay> relay, std::shared_ptr<detail::ClientState> state,
    HttpRequest req) {
  struct End {
    AbortRelay& relay;
    ~End() { relay.ended = true; }
  } end{*relay};
  co_return co_await run_request(std::move(state), std::move(req));
}

}  // namespace

asio::awaitable<Result<HttpResponse>> HttpClient::request(HttpRequest request) const {
  // Each request runs on its own strand so that its deadline timer and its stream never run
  // at once, whatever executor the caller is on. Cancelling the caller reaches the strand.
  auto strand = asio::make_strand(co_await asio::this_coro::executor);
  auto relay = std::make_shared<AbortRelay>();
  auto caller = (co_await asio::this_coro::cancellation_state).slot();
  if (caller.is_connected()) {
    caller.assign([relay, strand](asio::cancellation_type type) {
      asio::dispatch(strand, [relay, type] {
        if (!relay->ended) relay->signal.emit(type);
      });
    });
  }
  auto result = co_await asio::co_spawn(
      strand, run_relayed(relay, state_, std::move(request)),
      asio::bind_cancellation_slot(relay->signal.slot(), asio::use_awaitable));
  // An aborted caller must not mistake the cut connection for a failure of the peer.
  if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none) {
    throw boost::system::system_error(asio::error::operation_aborted);
  }
  co_return std::move(*result);
}

asio::awaitable<Result<HttpResponse>> HttpClient::get(std::string url) const {
  co_return co_await request(HttpRequest::get(std::move(url)));
}

}  // namespace pravik::net
