/*
 * Builds verified client connections with Asio and OpenSSL. The context fixes the trusted roots
 * and the lowest protocol version, and each stream is then told which peer to expect before its
 * handshake. The connect coroutine runs lookup, TCP connect, peer setup and handshake in that
 * order. A Deadline shares its state with its timer handler and cuts whichever step is pending.
 * The interrupted step then fails with a plain abort, so after each wait the deadline is tested
 * before the step's own error code.
 */
#include "net/tls.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <string>

namespace pravik::net {

namespace {

using tcp = asio::ip::tcp;
// A wait hands its error code back in a tuple instead of throwing, so each step can word its own
// failure.
constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);

// Takes the oldest entry of the thread's OpenSSL error queue and drops the rest, so that a later
// failure cannot report a stale cause.
std::string openssl_error_text() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

// Adds every certificate of a PEM text to the store; returns how many were added.
Result<int> add_pem_roots(X509_STORE* store, const std::string& pem) {
  // The BIO reads the text in place without copying it, so `pem` must outlive it.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                &BIO_free);
  if (!bio) return Error{"out of memory"};
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    const int ok = X509_STORE_add_cert(store, cert);
    // The store holds its own reference. Ours is released before the result is tested, so neither
    // path leaks it.
    X509_free(cert);
    if (!ok) return Error{"cannot add root certificate: " + openssl_error_text()};
    ++added;
  }
  // The loop ends on "no start line" at the end of the text; that is not a failure.
  ERR_clear_error();
  return added;
}

}  // namespace

// OpenSSL calls made directly report failure by their return value, while the Asio wrapper throws;
// both end up as an Error here.
Result<std::shared_ptr<ssl::context>> make_tls_context(const std::optional<std::string>& root_pem) {
  try {
    auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
    SSL_CTX* native = ctx->native_handle();
    if (SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1) {
      return Error{"cannot set the tls protocol version: " + openssl_error_text()};
    }
    ctx->set_verify_mode(ssl::verify_peer);
    if (root_pem) {
      // The store still belongs to the context and must not be freed here.
      auto added = add_pem_roots(SSL_CTX_get_cert_store(native), *root_pem);
      if (!added) return Error{added.error()};
      // Without this test a text with no certificate would give a context that trusts nobody, and
      // the mistake would only show at the first handshake.
      if (*added == 0) return Error{"invalid root certificate: no PEM certificate found"};
    } else if (SSL_CTX_set_default_verify_paths(native) != 1) {
      return Error{"cannot load the system trust store: " + openssl_error_text()};
    }
    return ctx;
  } catch (const boost::system::system_error& e) {
    return Error{std::string("cannot create tls context: ") + e.what()};
  }
}

// The result is a view into the argument and lives no longer than it. "[::1]" has 5 characters, so
// substr(1, 3) gives "::1"; the size test keeps a lone "[" from counting as both brackets.
std::string_view strip_brackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

Result<void> prepare_client_tls(TlsStream& stream, std::string_view host_in) {
  // The OpenSSL setters below need a terminated string, which a view does not promise.
  const std::string host(strip_brackets(host_in));
  SSL* ssl = stream.native_handle();
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  boost::system::error_code ec;
  // Parsing serves only as a test here: an error means the host is a DNS name, not that the call
  // failed.
  asio::ip::make_address(host, ec);
  if (!ec) {
    // Addresses are checked against the certificate's IP entries, and get no SNI (RFC 6066).
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
      return Error{"cannot set the expected peer address \"" + host + "\""};
    }
  } else {
    // Refuses wildcards inside a label, such as "www*.example.com"; a whole label, as in
    // "*.example.com", can still match.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) != 1) {
      return Error{"cannot set the expected peer name \"" + host + "\""};
    }
    if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) {
      return Error{"cannot set the server name \"" + host + "\""};
    }
  }
  SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
  return {};
}

// The verification result comes first because the handshake's own code only says that TLS failed.
// It is also X509_V_OK when the peer sent no certificate, and then the message of `ec` is used.
std::string describe_handshake_error(TlsStream& stream, const boost::system::error_code& ec) {
  const long verify = SSL_get_verify_result(stream.native_handle());
  if (verify != X509_V_OK) {
    return std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify);
  }
  return ec.message();
}

// The state is shared because a queued timer handler may run after the Deadline itself is gone.
Deadline::Deadline(const asio::any_io_executor& ex)
    : state_(std::make_shared<State>()), timer_(ex) {}

// A handler already queued finds a newer generation and null pointers, so it cannot touch a stream
// or resolver that has been destroyed.
Deadline::~Deadline() {
  ++state_->generation;
  state_->stream = nullptr;
  state_->resolver = nullptr;
}

void Deadline::expires_at(std::optional<Clock::time_point> when, std::string what) {
  // Armed as generation 1 and disarmed as 2, a late handler still carries 1 and returns.
  // Cancelling alone would not stop a handler that is already queued.
  const unsigned generation = ++state_->generation;
  timer_.cancel();
  // Disarming leaves `expired` and `what` as they are; a deadline that has passed stays passed.
  if (!when) return;
  state_->what = std::move(what);
  timer_.expires_at(*when);
  // A handler already queued when the deadline was re-armed or destroyed sees a newer
  // generation and leaves the stream alone.
  timer_.async_wait([state = state_, generation](const boost::system::error_code& ec) {
    if (ec || generation != state->generation) return;
    // Set before the cut, so that the coroutine resumed by the failed operation finds it.
    state->expired = true;
    if (state->resolver) state->resolver->cancel();
    if (state->stream) {
      boost::system::error_code ignored;  // closing a closed socket is fine
      state->stream->lowest_layer().close(ignored);
    }
  });
}

asio::awaitable<Result<void>> connect_tls(TlsStream& stream, std::string_view host_in,
                                          std::uint16_t port, Deadline& deadline) {
  const std::string host(strip_brackets(host_in));
  deadline.watch(&stream);
  // A deadline that fired before the stream was watched had nothing to close, so it has to be
  // noticed here.
  if (deadline.expired()) co_return Error{deadline.what()};

  boost::system::error_code not_literal;
  const auto address = asio::ip::make_address(host, not_literal);
  if (!not_literal) {
    // An address needs no lookup, and a lookup is the one step neither a deadline nor an abort
    // can cut: it runs on the resolver's own thread.
    auto [cec] =
        co_await stream.lowest_layer().async_connect(tcp::endpoint(address, port), tuple_awaitable);
    if (deadline.expired()) co_return Error{deadline.what()};
    if (cec) co_return Error{"connect failed: " + cec.message()};
  } else {
    tcp::resolver resolver(co_await asio::this_coro::executor);
    deadline.watch(&resolver);
    auto [rec, endpoints] = co_await resolver.async_resolve(
        host, std::to_string(port), tcp::resolver::numeric_service, tuple_awaitable);
    // The resolver dies with this block, so the deadline must forget it first. The cast picks the
    // overload, as a bare nullptr fits both.
    deadline.watch(static_cast<tcp::resolver*>(nullptr));
    if (deadline.expired()) co_return Error{deadline.what()};
    if (rec) co_return Error{"resolve \"" + host + "\" failed: " + rec.message()};

    auto [cec, endpoint] =
        co_await asio::async_connect(stream.lowest_layer(), endpoints, tuple_awaitable);
    (void)endpoint;
    if (deadline.expired()) co_return Error{deadline.what()};
    if (cec) co_return Error{"connect failed: " + cec.message()};
  }
  boost::system::error_code ignored;  // Nagle only delays small requests; failing to turn it
  stream.lowest_layer().set_option(tcp::no_delay(true), ignored);  // off is harmless

  // Must come before the handshake: the server name travels in the client's first message, and the
  // peer check runs during the handshake.
  if (auto prepared = prepare_client_tls(stream, host); !prepared) {
    co_return Error{"tls setup failed: " + prepared.error()};
  }
  auto [hec] = co_await stream.async_handshake(ssl::stream_base::client, tuple_awaitable);
  if (deadline.expired()) co_return Error{deadline.what()};
  if (hec) co_return Error{"tls handshake failed: " + describe_handshake_error(stream, hec)};
  co_return Result<void>{};
}

}  // namespace pravik::net
