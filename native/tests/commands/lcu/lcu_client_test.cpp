// League client requests against the loopback fake League Client: credentials, status and
// transport error texts (compared whole: the HTTP client adds ": <cause>" after the URL), trust
// of exactly the League Client's root, time-outs, charsets, and champion select documents read
// through the real request path.
#include "commands/lcu/lcu_client.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "champ_select/fixture.hpp"
#include "commands/lcu/endpoints.hpp"
#include "json/strict.hpp"
#include "league_client.hpp"
#include "net/runtime.hpp"
#include "support/fake_process.hpp"

namespace pravik::lcu {
namespace {

namespace bj = boost::json;
using namespace std::chrono_literals;
using test::FakeProcess;

// Strings as they are, anything else as JSON text.
std::string text_of(const bj::value& v) {
  // Serializing a string would add quotes and escapes, so header, path and method values are taken
  // raw to compare equal to plain text.
  return v.is_string() ? std::string(v.get_string()) : bj::serialize(v);
}

// Each group of up to three bytes becomes a 24-bit number that is read back as four 6-bit digits.
// A lone "M" (77) gives v = 77 << 16, digits 19 and 16, and so "TQ==".
std::string base64(std::string_view in) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, in.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // A short last group is filled with zero bits. The cast matters where char is signed: a byte
      // such as 0xE9 would otherwise widen to a negative number and set all the higher bits of v.
      v = (v << 8) | (k < n ? static_cast<unsigned char>(in[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // n input bytes fill n + 1 digits, hence `k <= n`; the remaining places are padding.
      out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

// Adds a blocking GET to the shared fixture, so that a test can treat the coroutine under test as
// a plain call returning a Result.
class LeagueClientRequests : public test::LeagueClientTest {
 protected:
  Result<std::string> get(LcuConnection c, std::string endpoint) {
    return run(lcu_get(std::move(c), std::move(endpoint)));
  }
  // Uses the port and token of the suite's own fake; tests that need another server or a dead port
  // pass their own connection to the other overload.
  Result<std::string> get(std::string endpoint) { return get(connection(), std::move(endpoint)); }
};

TEST_F(LeagueClientRequests, GetSendsBasicAuthenticationAndReturnsTheBody) {
  auto body = get(std::string(endpoints::gameflow_phase));
  ASSERT_TRUE(body) << body.error();
  // The quotes belong to the expected value: the body comes back as the JSON text that was sent,
  // not as a parsed string.
  EXPECT_EQ(*body, "\"None\"");

  const auto log = http_log(*fake_);
  ASSERT_EQ(log.size(), 1u);
  const auto& entry = log[0].as_object();
  EXPECT_EQ(text_of(entry.at("method")), "GET");
  EXPECT_EQ(text_of(entry.at("path")), endpoints::gameflow_phase);
  // The user name is "riot" and the fake's token is the password. The expected header is built
  // with the encoder above, so it does not depend on the code being tested.
  EXPECT_EQ(text_of(entry.at("headers").at("authorization")),
            "Basic " + base64("riot:" + fake_->text("token")));
  EXPECT_EQ(entry.at("status"), 200);
}

TEST_F(LeagueClientRequests, StatusErrorsNameMethodRedactedEndpointAndReason) {
  // The first two endpoints get scripted failures; the other three cases rely on what the fake
  // answers from its documents after the reset in SetUp.
  override_answer(endpoints::gameflow_phase, {{"status", 404}, {"body", "gone"}});
  override_answer(endpoints::region_locale, {{"status", 500}});
  struct Case {
    std::string endpoint;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(endpoints::gameflow_phase),
       "LCU GET /lol-gameflow/v1/gameflow-phase \u2192 404 Not Found"},
      {std::string(endpoints::region_locale),
       "LCU GET /riotclient/region-locale \u2192 500 Internal Server Error"},
      // No champion select: the client itself answers 404.
      {std::string(endpoints::champ_select_session),
       "LCU GET /lol-champ-select/v1/session \u2192 404 Not Found"},
      {endpoints::summoner_by_puuid("secret-puuid-42"),
       "LCU GET /lol-summoner/v2/summoners/puuid/<redacted> \u2192 404 Not Found"},
      {endpoints::alias_lookup("Nobody%20Here", "NONE"),
       "LCU GET /lol-summoner/v1/alias/lookup?<redacted> \u2192 404 Not Found"},
  };
  for (const auto& c : cases) {
    auto r = get(c.endpoint);
    ASSERT_FALSE(r) << c.endpoint;
    EXPECT_EQ(r.error(), c.expected);
  }
  const auto log = http_log(*fake_);
  // One log entry for each case, in the order of the table, which is what lets the indexes 3 and 4
  // below stand for the puuid and alias lookups.
  ASSERT_EQ(log.size(), std::size(cases));
  // The player's id and name did reach the client, just not the error texts.
  EXPECT_EQ(text_of(log[3].at("path")), "/lol-summoner/v2/summoners/puuid/secret-puuid-42");
  EXPECT_EQ(text_of(log[4].at("path")),
            "/lol-summoner/v1/alias/lookup?gameName=Nobody%20Here&tagLine=NONE");
}

TEST_F(LeagueClientRequests, EmptySuccessIsTheEmptyText) {
  // A 204 carries no body. The call must still count as a success, so callers have to expect an
  // empty text that is not valid JSON.
  override_answer(endpoints::gameflow_phase, {{"status", 204}});
  auto r = get(std::string(endpoints::gameflow_phase));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "");
}

TEST_F(LeagueClientRequests, WritesSendCompactJson) {
  // A bare number is a complete JSON document, so the page id is sent as the body itself and not
  // wrapped in an object.
  auto put = run(lcu_put(connection(), std::string(endpoints::current_perk_page), 1201));
  ASSERT_TRUE(put) << put.error();

  // The PATCH needs a running champion select: without a session the fake answers my-selection
  // with 404, so a fixture's session is loaded first.
  const auto session = champ_select::testing::fixture("ranked_draft").at("session");
  ASSERT_TRUE(
      fake_->control("POST", "/state",
                     bj::object{{"phase", "ChampSelect"}, {"session", session}, {"emit", false}}));
  auto patch = run(lcu_request("PATCH", connection(), std::string(endpoints::my_selection),
                               bj::value{{"spell1Id", 4}, {"spell2Id", 14}}));
  ASSERT_TRUE(patch) << patch.error();

  const auto log = http_log(*fake_);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(text_of(log[0].at("method")), "PUT");
  // Comparing with an integer also checks the type: a body sent as the text "1201" in quotes would
  // not match.
  EXPECT_EQ(log[0].at("body"), 1201);
  EXPECT_EQ(text_of(log[0].at("headers").at("content-type")), "application/json");
  EXPECT_EQ(text_of(log[1].at("method")), "PATCH");
  EXPECT_EQ(text_of(log[1].at("path")), endpoints::my_selection);
  EXPECT_EQ(log[1].at("body"), (bj::value{{"spell1Id", 4}, {"spell2Id", 14}}));
}

TEST_F(LeagueClientRequests, CertificateOfAnotherAuthorityFailsBeforeAnyRequest) {
  // A second fake that presents a certificate from a different authority, while the root installed
  // in the REST layer is still the one read from the suite's fake.
  auto other = FakeProcess::start(
      {.kind = "league", .pki_dir = test::league_pki_dir(), .args = {"--cert", "other"}});
  ASSERT_TRUE(other) << other.error();
  // Port and token are both correct for this process, which leaves the certificate as the reason
  // for the failure.
  const LcuConnection c{(*other)->port(), (*other)->text("token")};

  auto r = get(c, std::string(endpoints::gameflow_phase));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "error sending request for url (" + url(c.port, endpoints::gameflow_phase) +
                           "): tls handshake failed: certificate verify failed: unable to get "
                           "local issuer certificate");
  // The handshake comes before any HTTP, so an empty log shows that the request, with the token in
  // its header, was not received.
  EXPECT_TRUE(http_log(**other).empty());
}

TEST_F(LeagueClientRequests, ClientNotListeningIsASendingError) {
  // A port that was just free: bound, then released.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero initialization leaves the port at 0, which makes bind pick a free one.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  // Reads back the port that bind picked. The socket never listens, so once it is closed a
  // connection attempt to that port is refused.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(fd);
  // sin_port is in network byte order and has to be converted before it goes into a URL.
  const LcuConnection c{ntohs(addr.sin_port), "token-never-shown"};

  auto r = get(c, endpoints::summoner_by_puuid("p-1"));
  ASSERT_FALSE(r);
  // Transport texts name the full URL, player id included (never the token), and the cause.
  EXPECT_EQ(r.error(), "error sending request for url (" +
                           url(c.port, "/lol-summoner/v2/summoners/puuid/p-1") +
                           "): connect failed: Connection refused");
}

// Failures on the way: the kind, the full URL, then the cause.
TEST_F(LeagueClientRequests, StalledOrBrokenAnswersEndInTransportTexts) {
  // The one-second request limit is where "1000 ms" in the expected texts comes from, and it keeps
  // the two stalling cases short. TearDown installs the root again without it.
  install_root_cert(root_, net::Timeouts{.connect = 2s, .request = 1s});
  const std::string sending = "error sending request";
  const std::string body = "request or response body error";
  struct Case {
    bj::object answer;
    std::string kind;
    std::string cause;
  };
  // The kind depends on how far the answer got. With "hang" and "close" no response head arrives,
  // which is a sending error; with "stall-body" and "cut-body" the head is in and the body fails,
  // which is a body error.
  const Case cases[] = {
      {{{"action", "hang"}}, sending, "request timed out after 1000 ms"},
      {{{"action", "close"}}, sending, "read failed: stream truncated"},
      {{{"action", "stall-body"}}, body, "request timed out after 1000 ms"},
      {{{"action", "cut-body"}}, body, "stream truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(bj::serialize(c.answer));
    // Clears the script of the previous case, so that each case runs against its own answer alone.
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    override_answer(endpoints::perk_pages, c.answer);
    auto r = get(std::string(endpoints::perk_pages));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              c.kind + " for url (" + url(fake_->port(), endpoints::perk_pages) + "): " + c.cause);
  }
}

// A failed status is the whole answer: its body is not waited for, and its connection is not
// used again.
TEST_F(LeagueClientRequests, StatusErrorsDoNotReadTheBody) {
  // The limit is long on purpose. If the client waited for the stalled body, the call would last
  // up to 10 s and end in a time-out text instead of the 404 text expected below.
  install_root_cert(root_, net::Timeouts{.connect = 2s, .request = 10s});
  override_answer(endpoints::gameflow_phase, {{"action", "stall-body"}, {"status", 404}});
  override_answer(endpoints::region_locale, {{"action", "cut-body"}, {"status", 500}});
  // Two plain successes first, to establish that the connection is reused before a failed status
  // is put on it.
  ASSERT_TRUE(get(std::string(endpoints::platform_id)));
  ASSERT_TRUE(get(std::string(endpoints::platform_id)));
  auto stalled = get(std::string(endpoints::gameflow_phase));
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.error(), "LCU GET /lol-gameflow/v1/gameflow-phase \u2192 404 Not Found");
  // This request after the 404 is the fourth log entry; its port shows whether a new connection
  // was opened.
  ASSERT_TRUE(get(std::string(endpoints::platform_id)));
  auto cut = get(std::string(endpoints::region_locale));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "LCU GET /riotclient/region-locale \u2192 500 Internal Server Error");

  const auto log = http_log(*fake_);
  ASSERT_EQ(log.size(), 5u);
  // The port of the client's end as the fake saw it. Equal ports in successive requests mean one
  // kept connection, a different port means a new one.
  const auto port = [&](std::size_t i) { return log[i].at("remotePort"); };
  EXPECT_EQ(port(0), port(1));  // successes keep their connection
  EXPECT_EQ(port(1), port(2));
  EXPECT_NE(port(2), port(3));  // the 404 closed it
}

TEST_F(LeagueClientRequests, BodiesAreDecodedByTheirCharset) {
  struct Case {
    std::string content_type;
    std::string bytes;
    std::string text;
  };
  // The same character arrives in several encodings. 0xE9 is "é" in ISO-8859-1 and 0x80 is the
  // euro sign in windows-1252. With no charset, or one that is not known, the bytes are read as
  // UTF-8 and an invalid byte becomes U+FFFD instead of failing the request, so "caf\xE9" under
  // x-unknown ends in the replacement character.
  const Case cases[] = {
      {"text/plain; charset=ISO-8859-1", "\"caf\xE9\"", "\"caf\u00e9\""},
      {"application/json; charset=windows-1252", "\"\x80\"", "\"\u20ac\""},
      {"application/json; charset=utf-8", "\"caf\xC3\xA9\"", "\"caf\u00e9\""},
      {"application/json", "\"caf\xC3\xA9 \xFF\"", "\"caf\u00e9 \ufffd\""},
      {"application/json; charset=x-unknown", "\"caf\xE9\"", "\"caf\ufffd\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type);
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    // The body travels to the fake as base64 because bytes such as a lone 0xE9 are not valid UTF-8
    // and could not stand in the JSON control message.
    override_answer(endpoints::platform_id, {{"status", 200},
                                             {"bodyBase64", base64(c.bytes)},
                                             {"headers", {{"content-type", c.content_type}}}});
    auto r = get(std::string(endpoints::platform_id));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, c.text);
  }
}

TEST_F(LeagueClientRequests, UnusableRootFailsWithoutSending) {
  // The installer accepts an error in place of a certificate. Installing it does not fail; the
  // error comes out of the next request, behind the "failed to build" prefix.
  install_root_cert(fail("setting LCU_ROOT_CERT is missing"));
  auto missing = get(std::string(endpoints::gameflow_phase));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "failed to build LCU HTTP client: setting LCU_ROOT_CERT is missing");

  install_root_cert(std::string("not a certificate"));
  auto malformed = get(std::string(endpoints::gameflow_phase));
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error(),
            "failed to build LCU HTTP client: invalid root certificate: no PEM certificate found");

  // The services' authority is not the League Client's.
  auto services_root = fake_->read_file("caFile");
  ASSERT_TRUE(services_root);
  // Unlike the two roots before, this one is a well-formed certificate. The client can be built,
  // and the failure moves on to the handshake.
  install_root_cert(*services_root);
  auto wrong = get(std::string(endpoints::gameflow_phase));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "error sending request for url (" +
                               url(fake_->port(), endpoints::gameflow_phase) +
                               "): tls handshake failed: certificate verify failed: unable to get "
                               "local issuer certificate");

  // None of the three attempts got as far as an HTTP request.
  EXPECT_TRUE(http_log(*fake_).empty());
  // A bad root must not stick: once the right one is installed, the next request succeeds in the
  // same process.
  install_root_cert(root_);
  EXPECT_TRUE(get(std::string(endpoints::gameflow_phase)));
}

// Whole champion selects: the documents go into the fake client, come back through the request
// path as the client's JSON text, and must read into the expected snapshot byte for byte.
class ChampSelectThroughClient : public LeagueClientRequests,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(ChampSelectThroughClient, SnapshotMatches) {
  const std::string name = GetParam();
  const auto c = champ_select::testing::fixture(name);
  bj::object state{{"phase", c.at("phase")}, {"session", c.at("session")}, {"emit", false}};
  // gameflow and pickable are optional in a fixture. When one is absent, the fake keeps its own
  // document from the reset.
  if (const auto* g = c.if_contains("gameflow")) state["gameflowSession"] = *g;
  if (const auto* p = c.if_contains("pickable")) state["pickable"] = *p;
  ASSERT_TRUE(fake_->control("POST", "/state", state));

  std::string session_text;
  // Fetches one document and parses it strictly. The checks are EXPECT because ASSERT returns void
  // and cannot be used in a lambda that returns a value; after a failure the lambda yields JSON
  // null and the test goes on.
  const auto read = [&](std::string_view endpoint) {
    auto body = get(std::string(endpoint));
    EXPECT_TRUE(body) << endpoint << ": " << (body ? "" : body.error());
    // The raw session text is kept for the check at the end, since parsing loses the way a number
    // was written.
    if (body && endpoint == endpoints::champ_select_session) session_text = *body;
    auto doc = json::parse_strict(body ? *body : "null");
    EXPECT_TRUE(doc) << endpoint << ": " << (doc ? "" : doc.error());
    return doc ? std::move(*doc) : bj::value();
  };
  const bj::value gameflow = read(endpoints::gameflow_session);
  const bj::value session = read(endpoints::champ_select_session);
  const bj::value pickable = read(endpoints::pickable_champion_ids);
  // All three endpoints are read for each fixture, but a document the fixture does not define is
  // passed as null, so the fake's default for it cannot influence the snapshot.
  const auto snapshot = champ_select::testing::apply_documents(
      std::string(c.at("phase").as_string()), c.contains("gameflow") ? &gameflow : nullptr, session,
      c.contains("pickable") ? &pickable : nullptr);
  EXPECT_EQ(champ_select::to_json_text(snapshot), champ_select::testing::expected_text(name));
  if (name == "bots_locked_in") {
    // The bots' spell ids arrive in the form real clients write them.
    EXPECT_NE(session_text.find("\"spell1Id\":18446744073709552000"), std::string::npos);
  }
}

// One test for each name in fixture_cases, so a name added to that list is covered here as well.
INSTANTIATE_TEST_SUITE_P(Cases, ChampSelectThroughClient,
                         ::testing::ValuesIn(champ_select::testing::fixture_cases));

}  // namespace
}  // namespace pravik::lcu
