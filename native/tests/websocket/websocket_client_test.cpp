// The WebSocket client against the fake League Client's event socket: authorised opening,
// subscription and pushed events, the two expected endings told apart from faults, refused and
// delayed upgrades, an untrusted certificate, a silent peer, and abort.
#include "net/websocket_client.hpp"

#include <boost/json/parse.hpp>

#include "net/header_text.hpp"
#include "net/runtime.hpp"
#include "net/tls.hpp"

#include <gtest/gtest.h>

#include "support/fake_process.hpp"
#include "support/temp_dir.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

namespace pravik::net {
namespace {

using namespace std::chrono_literals;
using test::FakeProcess;
using test::TempDir;
namespace json = boost::json;

// The subscription name of an event is its path behind OnJsonApiEvent with the slashes turned into
// underscores: /lol-gameflow/v1/gameflow-phase gives this one.
const std::string phase_event = "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase";

std::unique_ptr<FakeProcess> start_league(const TempDir& pki, std::vector<std::string> args) {
  auto fake =
      FakeProcess::start({.kind = "league", .pki_dir = pki.path(), .args = std::move(args)});
  if (!fake) throw std::runtime_error(fake.error());
  return std::move(*fake);
}

std::string root_pem(const FakeProcess& lc) {
  auto pem = lc.read_file("lcuCaFile");
  if (!pem) throw std::runtime_error(pem.error());
  return *pem;
}

// Trusts the root that this very fake names in its ready line, and signs in as riot with the given
// token. A test that wants a failure changes one of these parts.
WebSocketOptions options_for(const FakeProcess& lc, const std::string& token) {
  WebSocketOptions o;
  o.host = "127.0.0.1";
  o.port = lc.port();
  auto tls = make_tls_context(root_pem(lc));
  EXPECT_TRUE(tls.has_value());
  if (tls) o.tls = *tls;
  o.headers = {{"Authorization", basic_authorization("riot", token)}};
  o.handshake_timeout = 10s;
  return o;
}

// Leaves out empty when it is aborted before the read returns, which is how read() tells that no
// frame came. The client and out are held by reference and must outlive the task.
asio::awaitable<void> read_into(WebSocketClient& ws, std::optional<WsRead>& out) {
  out = co_await ws.read();
}

class WebSocketClientTest : public ::testing::Test {
 protected:
  // One fake serves the whole suite, so it is started once, but its sockets and log carry over
  // from test to test. The folder comes first, as the fake is started with it; tear-down goes in
  // reverse.
  static void SetUpTestSuite() {
    pki_ = new TempDir;
    runtime_ = new Runtime;
    league_ = start_league(*pki_, {}).release();
  }
  static void TearDownTestSuite() {
    delete league_;
    delete runtime_;
    delete pki_;
  }

  Result<WebSocketClient> connect(WebSocketOptions o) {
    return runtime_->block_on(WebSocketClient::connect(std::move(o)));
  }
  Result<WebSocketClient> connect() {
    return connect(options_for(*league_, league_->text("token")));
  }

  // One read, given up (and aborted) after ten seconds so a missing frame fails instead of hanging.
  WsRead read(WebSocketClient& ws) {
    std::optional<WsRead> out;
    auto task = runtime_->spawn(read_into(ws, out));
    // After an abort the task is waited for, because until it ends it may still write to out,
    // which is a local of this method.
    if (!task.wait_for(10s)) {
      task.abort();
      task.wait();
    }
    return out ? std::move(*out) : WsRead(Error{"no frame within ten seconds"});
  }

  static std::size_t open_sockets() {
    return league_->call("GET", "/ws").as_object().at("clients").as_array().size();
  }
  // Waits until the fake holds exactly n open sockets (closed ones of earlier tests are gone).
  static bool sockets_become(std::size_t n) {
    return league_->wait_for("/ws", [n](const json::value& v) {
      return v.as_object().at("clients").as_array().size() == n;
    });
  }

  static TempDir* pki_;
  static Runtime* runtime_;
  static FakeProcess* league_;
};
TempDir* WebSocketClientTest::pki_ = nullptr;
Runtime* WebSocketClientTest::runtime_ = nullptr;
FakeProcess* WebSocketClientTest::league_ = nullptr;

TEST_F(WebSocketClientTest, SubscribesAndReceivesPushedEvents) {
  // The check further down expects a single client and takes clients[0], so sockets left by
  // earlier tests must be gone first; clearing the log does the same for the entries read at the
  // end.
  ASSERT_TRUE(sockets_become(0));
  league_->call("DELETE", "/log");
  auto ws = connect();
  ASSERT_TRUE(ws.has_value()) << ws.error();

  const std::string subscribe = "[5,\"" + phase_event + "\"]";
  auto sent = runtime_->block_on(ws->send_text(subscribe));
  ASSERT_TRUE(sent.has_value()) << sent.error();
  // The event is pushed only after the fake has the subscription on record; pushed earlier, it
  // could go out with no one subscribed and the read would time out.
  ASSERT_TRUE(league_->wait_for("/ws", [](const json::value& v) {
    const auto& clients = v.as_object().at("clients").as_array();
    return clients.size() == 1 && clients[0].as_object().at("subscriptions").as_array().size() == 1;
  }));

  league_->call("POST", "/event",
                json::object{{"uri", "/lol-gameflow/v1/gameflow-phase"}, {"data", "ChampSelect"}});
  auto got = read(*ws);
  ASSERT_TRUE(std::holds_alternative<WsMessage>(got));
  const auto& message = std::get<WsMessage>(got);
  EXPECT_FALSE(message.binary);
  const auto event = json::parse(message.data).as_array();
  EXPECT_EQ(event.at(0), 8);
  EXPECT_EQ(event.at(1), json::value(phase_event));
  EXPECT_EQ(event.at(2).as_object().at("data"), json::value("ChampSelect"));

  // What the fake saw: the credentials, no subprotocol, the subscription text as sent.
  const auto log = league_->call("GET", "/log").as_array();
  // The checks inside the loop prove nothing when the log lacks such entries, so the two flags
  // make sure that both kinds were met.
  bool opened = false, received = false;
  for (const auto& e : log) {
    const auto& entry = e.as_object();
    if (entry.at("kind") == "ws-open") {
      opened = true;
      EXPECT_EQ(entry.at("status"), 101);
      EXPECT_TRUE(entry.at("protocols").is_null());
      EXPECT_EQ(entry.at("headers").as_object().at("authorization"),
                json::value(basic_authorization("riot", league_->text("token"))));
    }
    if (entry.at("kind") == "ws-recv") {
      received = true;
      EXPECT_EQ(entry.at("text"), json::value(subscribe));
    }
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(received);

  auto closed = runtime_->block_on(ws->close());
  EXPECT_TRUE(closed.has_value()) << closed.error();
  // The fake logs the close on its own time, so this is polled. 1000 is the code of a normal
  // closure.
  EXPECT_TRUE(league_->wait_for("/log?kind=ws-close", [](const json::value& v) {
    const auto& entries = v.as_array();
    return !entries.empty() && entries.back().as_object().at("code") == 1000;
  }));
}

TEST_F(WebSocketClientTest, SkipsPingsAndKeepsBinaryFramesApart) {
  ASSERT_TRUE(sockets_become(0));
  auto ws = connect();
  ASSERT_TRUE(ws.has_value()) << ws.error();
  ASSERT_TRUE(sockets_become(1));
  // The ping goes first: were it handed out as a message, the first read would get it in place of
  // the binary frame.
  league_->call("POST", "/ws/send", json::object{{"ping", true}});
  league_->call("POST", "/ws/send", json::object{{"binaryBase64", "AAEC"}});
  league_->call("POST", "/ws/send", json::object{{"text", "not json"}});

  auto first = read(*ws);
  ASSERT_TRUE(std::holds_alternative<WsMessage>(first));
  EXPECT_TRUE(std::get<WsMessage>(first).binary);
  // The length is given because the data starts with a zero byte; without it the string would be
  // empty.
  EXPECT_EQ(std::get<WsMessage>(first).data, std::string("\0\1\2", 3));
  auto second = read(*ws);
  ASSERT_TRUE(std::holds_alternative<WsMessage>(second));
  EXPECT_FALSE(std::get<WsMessage>(second).binary);
  EXPECT_EQ(std::get<WsMessage>(second).data, "not json");
  (void)runtime_->block_on(ws->close());
}

TEST_F(WebSocketClientTest, TellsTheServersEndingsApart) {
  struct Case {
    const char* mode;
    std::function<void(const WsRead&)> check;
  };
  const std::vector<Case> cases{
      {"close",
       [](const WsRead& r) {
         ASSERT_TRUE(std::holds_alternative<WsClosed>(r));
         EXPECT_EQ(std::get<WsClosed>(r).code, 4000);
         EXPECT_EQ(std::get<WsClosed>(r).reason, "bye");
       }},
      {"end", [](const WsRead& r) { EXPECT_TRUE(std::holds_alternative<WsEnded>(r)); }},
      // A reset may read as an end or as a fault, never as a close frame or a message.
      {"destroy",
       [](const WsRead& r) {
         EXPECT_TRUE(std::holds_alternative<WsEnded>(r) || std::holds_alternative<Error>(r));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case ends its own socket, so the next starts when the fake has dropped the old one and
    // counts from 0 to 1 again.
    ASSERT_TRUE(sockets_become(0));
    auto ws = connect();
    ASSERT_TRUE(ws.has_value()) << ws.error();
    ASSERT_TRUE(sockets_become(1));
    league_->call("POST", "/ws/drop",
                  json::object{{"mode", c.mode}, {"code", 4000}, {"reason", "bye"}});
    c.check(read(*ws));
    // After the end the stream answers at once, with a fault.
    EXPECT_TRUE(std::holds_alternative<Error>(read(*ws)));
  }
}

TEST_F(WebSocketClientTest, RefusesBadCredentialsAndBadHeaders) {
  auto wrong = connect(options_for(*league_, "not-the-token"));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), "websocket handshake failed: upgrade declined with status 401");

  auto o = options_for(*league_, league_->text("token"));
  // Sent as it stands, this value would end its line and put a second Host header into the upgrade
  // request; the client has to refuse it.
  o.headers.emplace_back("X-Injected", "a\r\nHost: elsewhere");
  auto bad = connect(std::move(o));
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().find("invalid header"), std::string::npos) << bad.error();
}

TEST_F(WebSocketClientTest, AbortEndsAPendingRead) {
  auto ws = connect();
  ASSERT_TRUE(ws.has_value()) << ws.error();
  std::optional<WsRead> out;
  auto task = runtime_->spawn(read_into(*ws, out));
  EXPECT_FALSE(task.wait_for(200ms));  // nothing is pushed, so the read waits
  // The abort has to end a read that would otherwise go on waiting; out and ws are declared before
  // the task, so they outlive it.
  task.abort();
  ASSERT_TRUE(task.wait_for(10s));
}

TEST_F(WebSocketClientTest, FailsTheHandshakeOfAnUntrustedCertificate) {
  auto other = start_league(*pki_, {"--cert", "other"});
  // Address and token are right for this fake, so the certificate is the one thing left to fail.
  auto o = options_for(*other, other->text("token"));
  // Trust only the League Client root, which did not sign the other authority's certificate.
  o.tls = *make_tls_context(root_pem(*league_));
  auto ws = connect(std::move(o));
  ASSERT_FALSE(ws.has_value());
  EXPECT_NE(ws.error().find("tls handshake failed: certificate verify failed"), std::string::npos)
      << ws.error();
}

TEST_F(WebSocketClientTest, ConnectsOnceTheClientAcceptsUpgrades) {
  // The port opens after 1 s and upgrades are refused until 3 s after start, as a starting client
  // does; attempts 100 ms apart see both kinds of failure before they get through.
  auto late = start_league(*pki_, {"--listen-delay-ms", "1000", "--ws-delay-ms", "3000"});
  bool refused = false, declined = false;
  std::optional<WebSocketClient> ws;
  // The attempts are 100 ms apart, so 300 of them last about 30 s or more, ten times the 3 s the
  // fake needs. Options are built anew each time because connect() takes them over.
  for (int attempt = 0; attempt < 300 && !ws; ++attempt) {
    auto r = connect(options_for(*late, late->text("token")));
    if (r) {
      ws.emplace(std::move(*r));
      break;
    }
    // Before the port opens the TCP connection fails; after that the handshake gets as far as the
    // upgrade, which is answered with 503. Both flags being set shows that the loop went through
    // both stages.
    if (r.error().starts_with("connect failed")) refused = true;
    if (r.error() == "websocket handshake failed: upgrade declined with status 503")
      declined = true;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(ws.has_value());
  EXPECT_TRUE(refused);
  EXPECT_TRUE(declined);
}

TEST_F(WebSocketClientTest, GivesUpOnASilentPeerAfterTheHandshakeTimeout) {
  // Connections complete in the kernel, but nothing ever answers the TLS hello.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 8), 0);
  // Port 0 in the zeroed address made the kernel choose a free one; getsockname reads it back for
  // the client.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

  auto o = options_for(*league_, league_->text("token"));
  o.port = ntohs(addr.sin_port);
  // The connection itself succeeds from the listen backlog, so it is the TLS handshake that this
  // limit must cut off. The value shows up in the error text checked below.
  o.handshake_timeout = 300ms;
  auto ws = connect(std::move(o));
  ::close(fd);
  ASSERT_FALSE(ws.has_value());
  EXPECT_EQ(ws.error(), "handshake timed out after 300 ms");
}

}  // namespace
}  // namespace pravik::net
