// The seven statistics commands through the real command table against the loopback fake
// statistics service: request targets, the key header, reply pass-through, failure texts with
// one telemetry report each, argument errors with none, settings that cannot be used, a reply of
// several MB, limits and a redirect to another origin.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/lolalytics_scraper/commands.hpp"
#include "lib/command_table.hpp"
#include "lib/dispatch.hpp"
#include "lib/telemetry.hpp"
#include "net/runtime.hpp"
#include "shell/state_registry.hpp"
#include "support/fake_process.hpp"

namespace pravik::lolalytics {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeProcess;

// The fake is started with this key and the usual registry carries it, so the two match. It is
// distinctive enough that the tests can search answers and foreign headers for it as plain text.
constexpr std::string_view api_key =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Without TMPDIR the directory is under /tmp. A TMPDIR set to the empty string is not null, so it
// gives the relative path "lolalytics_test_pki".
fs::path pki_dir() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "lolalytics_test_pki";
}

// A JSON string comes back without its quotes, and any other value as JSON text. Log entries and
// event properties can so be compared with plain strings: "GET" gives GET, while null gives the
// word null.
std::string text_of(const bj::value& v) {
  return v.is_string() ? std::string(v.get_string()) : bj::serialize(v);
}

// One failure as telemetry saw it: the scope it was reported under, which for a command is the
// command's name, and the failure text without the "error: " that Answer puts in front.
struct Report {
  std::string scope;
  std::string value;
  bool operator==(const Report&) const = default;
};

// Lets gtest print the reports when two lists differ. It has to stay in the namespace of Report,
// where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << r.scope << ": " << r.value;
}

// Keeps every event the telemetry sender hands over.
class CapturingClient : public telemetry::AnalyticsClient {
 public:
  // Both texts are copied out of the event under the lock, because take() reads the same vector
  // from the test's thread. The notification wakes a take() that is waiting for its marker.
  Result<void> capture(const telemetry::Event& event) override {
    std::lock_guard lock(m_);
    const auto& entry = event.properties.at("$exception_list").at(0);
    events_.push_back({text_of(event.properties.at("scope")), text_of(entry.at("value"))});
    cv_.notify_all();
    return {};
  }

  // The reports since the last call: a marker goes through the queue behind them, so once it
  // has arrived every report made before it has too.
  std::vector<Report> take() {
    // The number makes each marker different, so one that arrives late, after its own take() gave
    // up, cannot be mistaken for the marker of a later call.
    const std::string marker = "marker " + std::to_string(++markers_);
    telemetry::report_err("test", marker);
    // The mutex is locked after the marker has been reported, not before, so capture() is free to
    // take it and store the event.
    std::unique_lock lock(m_);
    const Report end{"test", marker};
    // When the marker does not come within 20 seconds, the wait ends without a failure of its own.
    // The events gathered so far are then returned, and the comparison in the test decides.
    cv_.wait_for(lock, 20s,
                 [&] { return std::find(events_.begin(), events_.end(), end) != events_.end(); });
    auto at = std::find(events_.begin(), events_.end(), end);
    std::vector<Report> out(events_.begin(), at);
    // The marker is removed with the reports before it, so it does not show up in the next call.
    // If it never arrived, at is the end iterator and must not be advanced. The copy above has to
    // come first, since erasing invalidates the iterators.
    events_.erase(events_.begin(), at == events_.end() ? at : at + 1);
    return out;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Report> events_;
  int markers_ = 0;
};

// The one answer of a call: the value as JSON text, or "error: " and the text.
class Answer {
 public:
  // The callback keeps a plain pointer to this Answer, so the Answer has to stay alive until the
  // responder has been called. The static call() below sees to that by waiting before its local
  // goes out of scope.
  shell::Responder responder() {
    return shell::Responder([this](shell::CommandResult r) {
      std::lock_guard lock(m_);
      text_ = r ? bj::serialize(*r) : "error: " + r.error();
      done_ = true;
      // The notification is given while the lock is held. wait() needs the same mutex to return,
      // so the Answer cannot be destroyed while notify_all is still using the condition variable.
      cv_.notify_all();
    });
  }
  std::string wait() {
    std::unique_lock lock(m_);
    // The done_ flag covers an answer given before the wait starts as well as a spurious wake-up.
    // After 60 seconds without an answer the initial "<no answer>" is returned, which makes the
    // comparison in the test fail instead of hanging the run.
    cv_.wait_for(lock, 60s, [&] { return done_; });
    return text_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::string text_ = "<no answer>";
};

// The fake process, the runtime, the HTTP client and the report collector are static and shared by
// the suite, because starting them is costly next to a single request. The registry in state_
// belongs to one test, as gtest builds a new fixture object for each.
class StatsCommands : public ::testing::Test {
 protected:
  // A step that fails leaves its text in start_error_ and returns, and SetUp then fails each test
  // with that text. The order matters: the client needs the certificate file that the fake names,
  // and the fake has to run before it can name it.
  static void SetUpTestSuite() {
    auto fake = FakeProcess::start(
        {.kind = "stats", .pki_dir = pki_dir(), .args = {"--api-key", std::string(api_key)}});
    if (!fake) {
      start_error_ = fake.error();
      return;
    }
    // Ownership leaves the smart pointer here and becomes a raw static pointer. TearDownTestSuite
    // deletes it.
    fake_ = std::move(*fake).release();
    auto ca = fake_->read_file("caFile");
    if (!ca) {
      start_error_ = ca.error();
      return;
    }
    // The fake's own CA is given to the client as a root, so that the client accepts the
    // certificate of the fake's https origin.
    auto http = net::HttpClient::create({.root_ca_pem = *ca});
    if (!http) {
      start_error_ = http.error();
      return;
    }
    http_ = std::make_shared<net::HttpClient>(std::move(*http));
    runtime_ = new net::Runtime();
    reports_ = std::make_shared<CapturingClient>();
    // The collector is shared with the telemetry sender, so report_err calls from the commands and
    // from take() end up in the same list, in queue order.
    telemetry::install(telemetry::Telemetry::start(reports_));
    telemetry::set_enabled(true);
    telemetry::set_install_id("lolalytics-test");
  }

  static void TearDownTestSuite() {
    // The runtime goes first, before the fake and the client that work on it could still be using.
    // Deleting a null pointer does nothing, so this also holds when the setup stopped halfway.
    delete runtime_;
    runtime_ = nullptr;
    delete fake_;
    fake_ = nullptr;
    http_.reset();
  }

  // The fake and the collector outlive a test, so overrides, logged requests and reports of the
  // one before are dropped here. The tests can then compare whole lists. The start error is
  // checked first because fake_ may be null when there is one.
  void SetUp() override {
    ASSERT_TRUE(start_error_.empty()) << start_error_;
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    ASSERT_TRUE(fake_->control("DELETE", "/log"));
    (void)reports_->take();
  }

  static std::string origin() { return fake_->text("origin"); }

  // Key and base URL are passed as results, so a test can store an error where the setting would
  // be and see what a command makes of it. Registration itself has to succeed in either case. With
  // with_http false the client is left out of the registry.
  static std::unique_ptr<shell::StateRegistry> registry(Result<std::string> key,
                                                        Result<std::string> base_url,
                                                        bool with_http = true) {
    auto state = std::make_unique<shell::StateRegistry>();
    EXPECT_TRUE(state
                    ->manage(std::make_shared<PravikApiKey>(
                        PravikApiKey{std::move(key), std::move(base_url)}))
                    .has_value());
    if (with_http) {
      EXPECT_TRUE(state->manage(http_).has_value());
    }
    return state;
  }

  // Runs one command to its end: the dispatcher either does not know the name, which gives "not
  // found: ", or takes the responder, and the call blocks until the answer is there. The args have
  // to be the text of a JSON object.
  static std::string call(shell::StateRegistry& state, std::string_view name,
                          std::string_view args) {
    CommandContext ctx{state, *runtime_};
    Answer answer;
    auto responder = answer.responder();
    if (!dispatch_command(ctx, name, bj::parse(args).as_object(), responder)) {
      return "not found: " + std::string(name);
    }
    return answer.wait();
  }

  std::string call(std::string_view name, std::string_view args) {
    // The registry with the right key and the fake's origin is built at the first call and kept
    // for the rest of the test. Tests with other settings use the static overload and leave this
    // one alone.
    if (!state_) state_ = registry(std::string(api_key), origin());
    return call(*state_, name, args);
  }

  // The object is taken by value so that the service name can be filled in without touching the
  // caller's copy. A failed ASSERT here leaves only this helper; the test itself goes on with the
  // failure recorded.
  void override_answer(bj::object answer) {
    if (!answer.contains("service")) answer["service"] = "stats";
    ASSERT_TRUE(fake_->control("POST", "/override", answer));
  }

  // Lists what one of the fake's services was asked, in order of arrival. ASSERT cannot be used in
  // a function that returns a value, so an unreadable log is recorded as a failure and an empty
  // array is returned.
  static bj::array requests(std::string_view service = "stats") {
    auto log = fake_->log("kind=http&service=" + std::string(service));
    EXPECT_TRUE(log.has_value()) << (log ? "" : log.error());
    return log ? std::move(*log) : bj::array{};
  }

  static inline FakeProcess* fake_ = nullptr;
  static inline net::Runtime* runtime_ = nullptr;
  static inline std::shared_ptr<net::HttpClient> http_;
  static inline std::shared_ptr<CapturingClient> reports_;
  // Empty means the suite started; any text is the reason it did not.
  static inline std::string start_error_;
  std::unique_ptr<shell::StateRegistry> state_;
};

// The query pairs come in an order fixed by the command, whatever the order of the arguments. A
// filter that is absent or null is left out, while an empty string is kept as a pair without a
// value, so {"tier":""} gives "?tier=".
TEST_F(StatsCommands, RequestTargetsCarryTheFiltersEncodedAndTheKeyInItsHeaderOnly) {
  struct Case {
    std::string_view command;
    std::string_view args;
    std::string_view target;
  };
  // In the encoded case, lane stands before region in the arguments but after it in the target,
  // and the one letter é becomes its two UTF-8 bytes, %C3%A9. A request given as an array is read
  // by position: in the seven values for the opponent build, "support" is the sixth and becomes
  // vslane, and "14.23" the seventh and becomes patch. The unknown member "other" is passed over.
  const Case cases[] = {
      {"lolalytics_get_tierlist", "{}", "/tierlist"},
      {"lolalytics_get_tierlist", R"({"tier":"emerald_plus","region":null,"lane":"top"})",
       "/tierlist?tier=emerald_plus&lane=top"},
      {"lolalytics_get_tierlist", R"({"tier":""})", "/tierlist?tier="},
      // A value cannot add a pair, a fragment or a segment of its own.
      {"lolalytics_get_tierlist", R"({"lane":"a b&c=d#e/f+g%","region":"R\u00e9"})",
       "/tierlist?region=R%C3%A9&lane=a%20b%26c%3Dd%23e%2Ff%2Bg%25"},
      {"lolalytics_list_champions", R"({"tier":"not read"})", "/champions"},
      {"lolalytics_get_champion",
       R"({"slug":"ahri","queue":"ranked","tier":"diamond_plus","region":"euw"})",
       "/champion/ahri?queue=ranked&tier=diamond_plus&region=euw"},
      {"lolalytics_get_champion", R"({"lane":"middle","slug":"ahri","queue":null})",
       "/champion/ahri?lane=middle"},
      {"lolalytics_get_champion_build", R"({"slug":"a/b","tier":""})",
       "/champion/a%2Fb/build?tier="},
      {"lolalytics_get_champion_build", R"({"slug":"Ren\u00e9e ?"})",
       "/champion/Ren%C3%A9e%20%3F/build"},
      {"lolalytics_get_champion_counters",
       R"({"slug":"Nunu & Willump","tier":"master","region":"kr","lane":"jungle"})",
       "/champion/Nunu%20%26%20Willump/counters?tier=master&region=kr&lane=jungle"},
      {"lolalytics_get_opponent_build",
       R"({"request":{"slug":"ahri","opponent":"zed","tier":"emerald_plus","region":"global",)"
       R"("lane":"middle","opponentLane":"middle","patch":""}})",
       "/champion/ahri/vs/zed/build?tier=emerald_plus&region=global&lane=middle&vslane=middle&"
       "patch="},
      {"lolalytics_get_opponent_build",
       R"({"request":["kai'sa","o/p","","","bottom","support","14.23"]})",
       "/champion/kai%27sa/vs/o%2Fp/build?tier=&region=&lane=bottom&vslane=support&patch=14.23"},
      {"lolalytics_get_champion_synergy",
       R"({"request":{"patch":"14.23","lane":"support","region":"global","tier":"emerald_plus",)"
       R"("slug":"thresh","other":[1]}})",
       "/champion/thresh/synergy?tier=emerald_plus&region=global&lane=support&patch=14.23"},
      {"lolalytics_get_champion_synergy", R"({"request":["thresh","a b","euw","support",""]})",
       "/champion/thresh/synergy?tier=a%20b&region=euw&lane=support&patch="},
  };
  // Filled in call order. Since call() waits for its answer before the next one starts, the
  // reports have to come in this order too.
  std::vector<Report> failures;
  for (const auto& c : cases) {
    const std::string answer = call(c.command, c.args);
    EXPECT_EQ(answer.find(api_key), std::string::npos) << answer;
    // The roster knows only some of these champions; the service answers 404 for the others.
    if (answer.starts_with("error: ")) {
      EXPECT_NE(answer.find(" \u2192 404: "), std::string::npos) << answer;
      // The seven characters of "error: " are cut off, because the report holds the failure text
      // alone.
      failures.push_back({std::string(c.command), answer.substr(7)});
    }
  }
  // Comparing the whole list shows two things at once: failures are reported a single time, and
  // successful calls are not reported.
  EXPECT_EQ(reports_->take(), failures);
  const auto log = requests();
  // This has to be fatal, since the loop below uses the position in the log as the index into
  // cases.
  ASSERT_EQ(log.size(), std::size(cases));
  for (std::size_t i = 0; i < log.size(); ++i) {
    const auto& entry = log[i].as_object();
    EXPECT_EQ(text_of(entry.at("method")), "GET");
    // The path in the log includes the query, still encoded, so a difference in escaping or order
    // shows here.
    EXPECT_EQ(text_of(entry.at("path")), cases[i].target) << cases[i].args;
    const auto& headers = entry.at("headers").as_object();
    EXPECT_EQ(text_of(headers.at("x-api-key")), api_key);
    for (const auto& h : headers) {
      // The client's own framing headers and the key; nothing else of ours.
      EXPECT_TRUE(h.key() == "x-api-key" || h.key() == "host" || h.key() == "accept" ||
                  h.key() == "user-agent")
          << h.key();
    }
  }
}

// Covers numbers at the edge of their types, a member given twice and space around the document.
// The largest unsigned and the smallest signed 64-bit integer have to come back digit for digit,
// which a detour through double would not allow. Of the two values for "k" the later one, 3,
// stays.
TEST_F(StatsCommands, RepliesAreTheSameValueWithMembersInAscendingKeyOrder) {
  override_answer(
      {{"path", "/champions"},
       {"status", 200},
       {"bodyText", R"( {"z":[{"b":true,"a":null}],"m":{"k":2,"j":{"y":1,"x":2},"k":3},)"
                    R"("big":18446744073709551615,"neg":-9223372036854775808,"f":1.5e3,)"
                    R"("\u00e9":"\u00e9\n","E":"", "_":[]} )"}});
  const std::string answer = call("lolalytics_list_champions", "{}");
  auto value = bj::parse(answer);
  // How a double is spelled is the writer's business; that it is still 1500 is not.
  EXPECT_EQ(value.at("f").as_double(), 1500.0);
  // The double has been checked by value, so it is replaced in place by null, which has one
  // spelling. The rest can then be compared as text.
  value.at("f") = nullptr;
  // The parsed object keeps its members in the order of the text, so this comparison checks the
  // order in the answer as well. It is the order of bytes: "E" is 0x45, "_" is 0x5F, the small
  // letters follow, and "é" begins with 0xC3 and comes last.
  EXPECT_EQ(bj::serialize(value),
            R"({"E":"","_":[],"big":18446744073709551615,"f":null,"m":{"j":{"x":2,"y":1},"k":3},)"
            R"("neg":-9223372036854775808,"z":[{"a":null,"b":true}],"é":"é\n"})");

  // The fake's own pages come back whole, only reordered.
  ASSERT_TRUE(fake_->control("DELETE", "/override"));
  const std::string page = call("lolalytics_get_champion", R"({"slug":"ahri"})");
  auto got = bj::parse(page);
  ASSERT_TRUE(got.is_object()) << page;
  EXPECT_EQ(got.at("champion").at("slug"), "ahri");
  // The empty string sorts before any other key, so the first member passes. The strict comparison
  // also rejects a key that appears twice. Only the outermost members are walked here.
  std::string last;
  for (const auto& member : got.as_object()) {
    EXPECT_LT(last, std::string(member.key()));
    last = member.key();
  }
}

// Read as Latin-1, the bytes FF and E9 would be letters. The answers have U+FFFD in their place,
// so the charset in the header has no effect. In the second body C3 opens a two-byte sequence that
// "(" cannot finish: one replacement is made and the "(" is kept.
TEST_F(StatsCommands, BodiesAreDecodedAsUtf8WithReplacementsWhateverTheirCharset) {
  // {"name":"A\xFFB\xE9"} and a 500 answering "bad \xC3(" as Latin-1 text.
  override_answer({{"path", "/champions"},
                   {"status", 200},
                   {"bodyBase64", "eyJuYW1lIjoiQf9C6SJ9"},
                   {"headers", {{"content-type", "application/json; charset=iso-8859-1"}}}});
  override_answer({{"path", "/tierlist"},
                   {"status", 500},
                   {"bodyBase64", "YmFkIMMo"},
                   {"headers", {{"content-type", "text/plain; charset=iso-8859-1"}}}});
  EXPECT_EQ(call("lolalytics_list_champions", "{}"), "{\"name\":\"A\uFFFDB\uFFFD\"}");
  EXPECT_EQ(call("lolalytics_get_tierlist", "{}"),
            "error: Pravik API /tierlist \u2192 500: bad \uFFFD(");
  // One report for two calls: replacing bytes in a good reply is not a failure, and the 500 is
  // reported with the same decoded text as its answer.
  EXPECT_EQ(reports_->take(),
            (std::vector<Report>{
                {"lolalytics_get_tierlist", "Pravik API /tierlist \u2192 500: bad \uFFFD("}}));
}

// The text of a failed status quotes at most 200 characters of the body. The limit counts
// characters, not bytes, so a multi-byte character is not cut in two.
TEST_F(StatsCommands, FailuresAnswerTheirTextAndAreReportedOnceUnderTheCommand) {
  std::string euros;
  for (int i = 0; i < 250; ++i) euros += "\u20AC";
  // The euro sign takes three bytes in UTF-8, so 200 of them are 600 bytes of the 750 in euros.
  const std::string first_200 = euros.substr(0, 200 * 3);
  struct Case {
    bj::object answer;
    std::string_view command;
    std::string_view args;
    std::string text;
  };
  // In the 503 case 199 letters leave room for exactly one euro sign, which gives 200 characters
  // in 202 bytes. Decode errors count lines from 1 and columns within the line: in the body with
  // trailing text the blank after the line break is column 1 and the x is column 2. An empty body
  // ends at column 0.
  const Case cases[] = {
      {{{"path", "/champion/x"}, {"status", 404}, {"bodyText", "not found"}},
       "lolalytics_get_champion",
       R"({"slug":"x"})",
       "Pravik API /champion/x \u2192 404: not found"},
      {{{"path", "/tierlist"}, {"status", 500}, {"bodyText", std::string(1000, 'a')}},
       "lolalytics_get_tierlist",
       R"({"tier":"gold"})",
       "Pravik API /tierlist?tier=gold \u2192 500: " + std::string(200, 'a')},
      {{{"path", "/champion/ahri/build"},
        {"status", 503},
        {"bodyText", std::string(199, 'b') + euros}},
       "lolalytics_get_champion_build",
       R"({"slug":"ahri"})",
       "Pravik API /champion/ahri/build \u2192 503: " + std::string(199, 'b') + "\u20AC"},
      {{{"path", "/champion/ahri/counters"}, {"status", 429}, {"bodyText", euros}},
       "lolalytics_get_champion_counters",
       R"({"slug":"ahri"})",
       "Pravik API /champion/ahri/counters \u2192 429: " + first_200},
      // A 3xx the client does not follow is a failed status like any other.
      {{{"path", "/champions"}, {"status", 304}},
       "lolalytics_list_champions",
       "{}",
       "Pravik API /champions \u2192 304: "},
      {{{"path", "/champions"}, {"status", 302}, {"bodyText", "no location"}},
       "lolalytics_list_champions",
       "{}",
       "Pravik API /champions \u2192 302: no location"},
      {{{"path", "/champions"}, {"status", 200}, {"bodyText", ""}},
       "lolalytics_list_champions",
       "{}",
       "decode: EOF while parsing a value at line 1 column 0"},
      {{{"path", "/champions"}, {"status", 204}},
       "lolalytics_list_champions",
       "{}",
       "decode: EOF while parsing a value at line 1 column 0"},
      {{{"path", "/champions"}, {"status", 200}, {"bodyText", "{\"a\":1}\n x"}},
       "lolalytics_list_champions",
       "{}",
       "decode: trailing characters at line 2 column 2"},
      {{{"path", "/champion/ahri/synergy"}, {"status", 200}, {"bodyText", "<html>"}},
       "lolalytics_get_champion_synergy",
       R"({"request":["ahri","t","r","l","p"]})",
       "decode: syntax error at line 1 column 1"},
  };
  std::vector<Report> expected;
  for (const auto& c : cases) {
    // Several cases answer the same path, so the override of the case before is removed first and
    // cannot answer in place of the new one.
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    override_answer(c.answer);
    EXPECT_EQ(call(c.command, c.args), "error: " + c.text) << c.args;
    expected.push_back({std::string(c.command), c.text});
  }
  EXPECT_EQ(reports_->take(), expected);

  // The service refuses a key it does not know; the refusal names no key.
  auto stranger = registry(std::string(64, 'f'), origin());
  EXPECT_EQ(call(*stranger, "lolalytics_get_tierlist", "{}"),
            "error: Pravik API /tierlist \u2192 401: {\"error\":\"invalid or missing API key\"}");
  EXPECT_EQ(reports_->take().size(), 1u);
}

TEST_F(StatsCommands, TransportFailuresAnswerTheClientTextNamingTheUrl) {
  // The fake drops the connection instead of answering, so there is no status to report and the
  // text comes from the HTTP client.
  override_answer({{"path", "/champions"}, {"action", "close"}});
  const std::string closed = call("lolalytics_list_champions", "{}");
  // Just the beginning is pinned, up to the URL; the cause that follows is left open. The report
  // further down still has to match the complete text.
  EXPECT_TRUE(
      closed.starts_with("error: error sending request for url (" + origin() + "/champions)"))
      << closed;

  // Port 1 on the loopback address is expected to have no listener, so the connection fails before
  // a request can be written. The URL in the text includes the query.
  auto nowhere = registry(std::string(api_key), std::string("https://127.0.0.1:1"));
  const std::string refused = call(*nowhere, "lolalytics_get_tierlist", R"({"lane":"top"})");
  EXPECT_TRUE(refused.starts_with(
      "error: error sending request for url (https://127.0.0.1:1/tierlist?lane=top)"))
      << refused;
  EXPECT_EQ(reports_->take(),
            (std::vector<Report>{{"lolalytics_list_champions", closed.substr(7)},
                                 {"lolalytics_get_tierlist", refused.substr(7)}}));
}

// A setting that cannot be used ends the call before a request goes out, with the setting's own
// error as the answer. Unlike a bad argument, it is reported to telemetry.
TEST_F(StatsCommands, UnusableSettingsAreAnsweredWithoutARequest) {
  const std::string key_missing = "setting STATS_API_KEY is missing";
  const std::string url_malformed =
      "setting STATS_BASE_URL is malformed: expected an https origin (scheme, host, optional "
      "port; no path or trailing slash)";
  auto no_key = registry(fail(key_missing), origin());
  auto bad_url = registry(std::string(api_key), fail(url_malformed));
  // Both settings are good here and just the client is absent from the registry, so the error is
  // about the client.
  auto no_client = registry(std::string(api_key), origin(), false);
  EXPECT_EQ(call(*no_key, "lolalytics_get_tierlist", "{}"), "error: " + key_missing);
  EXPECT_EQ(call(*bad_url, "lolalytics_get_champion", R"({"slug":"ahri"})"),
            "error: " + url_malformed);
  EXPECT_EQ(call(*no_client, "lolalytics_list_champions", "{}"),
            "error: the shared HTTP client is not registered");
  EXPECT_EQ(requests().size(), 0u);
  EXPECT_EQ(reports_->take(), (std::vector<Report>{{"lolalytics_get_tierlist", key_missing},
                                                   {"lolalytics_get_champion", url_malformed},
                                                   {"lolalytics_list_champions",
                                                    "the shared HTTP client is not registered"}}));
}

TEST_F(StatsCommands, ArgumentErrorsAreAnsweredBeforeAnythingIsSentOrReported) {
  struct Case {
    std::string_view command;
    std::string_view args;
    // The argument the message names. For a field inside a request object this is still "request",
    // and the reason says what was wrong within it.
    std::string_view key;
    std::string_view reason;
  };
  // Arguments are read in the command's order and the first bad one ends the reading. With lane 1
  // and queue true, queue is named although lane comes first in the text; with a bad region and no
  // slug, the missing slug is named. In array form the wording depends on the side: six values of
  // seven name the struct and its size, eight say that fewer were expected.
  const Case cases[] = {
      {"lolalytics_get_champion", R"({"tier":"gold"})", "slug",
       "command lolalytics_get_champion missing required key slug"},
      {"lolalytics_get_champion", R"({"slug":null})", "slug",
       "invalid type: null, expected a string"},
      {"lolalytics_get_champion_build", R"({"slug":5})", "slug",
       "invalid type: integer `5`, expected a string"},
      // The first argument in the command's order that cannot be read is the one named.
      {"lolalytics_get_champion", R"({"lane":1,"slug":"ahri","queue":true})", "queue",
       "invalid type: boolean `true`, expected a string"},
      {"lolalytics_get_tierlist", R"({"lane":["top"]})", "lane",
       "invalid type: a sequence, expected a string"},
      {"lolalytics_get_champion_counters", R"({"region":{}})", "slug",
       "command lolalytics_get_champion_counters missing required key slug"},
      {"lolalytics_get_opponent_build", "{}", "request",
       "command lolalytics_get_opponent_build missing required key request"},
      {"lolalytics_get_opponent_build", R"({"request":5})", "request",
       "invalid type: integer `5`, expected struct OpponentBuildRequest"},
      {"lolalytics_get_opponent_build", R"({"request":"ahri"})", "request",
       "invalid type: string \"ahri\", expected struct OpponentBuildRequest"},
      {"lolalytics_get_opponent_build",
       R"({"request":{"slug":"a","opponent":"b","tier":"","region":"","lane":"","opponentLane":""}})",
       "request", "missing field `patch`"},
      {"lolalytics_get_opponent_build",
       R"({"request":{"slug":"a","opponent":"b","tier":"","region":"","lane":"","opponentLane":"","patch":null}})",
       "request", "invalid type: null, expected a string"},
      {"lolalytics_get_opponent_build", R"({"request":["a","b","","","",""]})", "request",
       "invalid length 6, expected struct OpponentBuildRequest with 7 elements"},
      {"lolalytics_get_opponent_build", R"({"request":["a","b","","","","","",""]})", "request",
       "invalid length 8, expected fewer elements in array"},
      {"lolalytics_get_opponent_build", R"({"request":["a","b","","","","",7]})", "request",
       "invalid type: integer `7`, expected a string"},
      {"lolalytics_get_champion_synergy", R"({"request":null})", "request",
       "invalid type: null, expected struct ChampionSynergyRequest"},
      {"lolalytics_get_champion_synergy", R"({"request":["a","","",""]})", "request",
       "invalid length 4, expected struct ChampionSynergyRequest with 5 elements"},
      {"lolalytics_get_champion_synergy", R"({"request":["a","","","","",""]})", "request",
       "invalid length 6, expected fewer elements in array"},
      {"lolalytics_get_champion_synergy",
       R"({"request":{"slug":1,"tier":"","region":"","lane":"","patch":""}})", "request",
       "invalid type: integer `1`, expected a string"},
      {"lolalytics_get_champion_synergy", R"({"request":{"tier":"","region":"","lane":""}})",
       "request", "missing field `slug`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.command, c.args), "error: invalid args `" + std::string(c.key) +
                                           "` for command `" + std::string(c.command) +
                                           "`: " + std::string(c.reason))
        << c.args;
  }
  // Empty lists on both sides show that the arguments are checked before the service is asked, and
  // that a mistake by the caller does not count as a failure worth a report.
  EXPECT_EQ(requests().size(), 0u);
  EXPECT_EQ(reports_->take().size(), 0u);
}

TEST_F(StatsCommands, AReplyOfSeveralMegabytesPassesWhole) {
  // Each row's members are written in descending order; the answer has them ascending.
  bj::array rows_written, rows_sorted;
  for (int i = 0; i < 40'000; ++i) {
    const std::string slug = "champion-" + std::to_string(i);
    const std::string name = "Champion \u2713 " + std::to_string(i);
    // Arrays keep the order of their elements; sorting applies to object members. Both versions of
    // a row therefore get the same items, such as 3020, 3089 and 3157 for row 0.
    const bj::array items = {3020 + i % 7, 3089, 3157 + i};
    bj::object written;
    written["z_slug"] = slug;
    written["y_name"] = name;
    written["x_games"] = 1000 + i;
    written["a_items"] = items;
    rows_written.push_back(std::move(written));
    bj::object sorted;
    sorted["a_items"] = items;
    sorted["x_games"] = 1000 + i;
    sorted["y_name"] = name;
    sorted["z_slug"] = slug;
    rows_sorted.push_back(std::move(sorted));
  }
  // The outer members are out of order as well: "rows" is written before "count", and the answer
  // has to turn them round.
  const std::string body = bj::serialize(bj::object{{"rows", rows_written}, {"count", 40'000}});
  // Guards the test's own premise: should the rows ever be made shorter, it fails here instead of
  // quietly testing a small body.
  ASSERT_GT(body.size(), 3u * 1024 * 1024);
  override_answer({{"path", "/tierlist"}, {"status", 200}, {"bodyText", body}});

  const std::string answer = call("lolalytics_get_tierlist", R"({"lane":"all"})");
  // Reordering members changes no length and both texts are compact, so a cut or padded reply
  // shows in the size alone.
  EXPECT_EQ(answer.size(), body.size());
  // Compared inside EXPECT_TRUE so that a failure prints the first 200 bytes and not two texts of
  // several megabytes.
  EXPECT_TRUE(answer == bj::serialize(bj::object{{"count", 40'000}, {"rows", rows_sorted}}))
      << answer.substr(0, 200);
}

// The client follows the redirect and the answer is what the second origin served. The key belongs
// to the first origin, so the second request has to go out without it.
TEST_F(StatsCommands, ARedirectToAnotherOriginDoesNotCarryTheKey) {
  const std::string elsewhere = fake_->text("otherOrigin");
  override_answer({{"path", "/tierlist"},
                   {"status", 302},
                   {"headers", {{"location", elsewhere + "/moved?tier=x"}}}});
  EXPECT_EQ(call("lolalytics_get_tierlist", R"({"tier":"x"})"),
            R"({"path":"/moved?tier=x","servedBy":"elsewhere"})");

  const auto asked = requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(text_of(asked[0].at("path")), "/tierlist?tier=x");
  EXPECT_EQ(text_of(asked[0].at("headers").at("x-api-key")), api_key);
  // The other origin logs under its own service name, so its requests do not appear in the list
  // above.
  const auto followed = requests("elsewhere");
  ASSERT_EQ(followed.size(), 1u);
  EXPECT_EQ(text_of(followed[0].at("path")), "/moved?tier=x");
  for (const auto& h : followed[0].at("headers").as_object()) {
    EXPECT_NE(h.key(), "x-api-key");
    // The value check finds the key even if it travelled under a different header name.
    EXPECT_EQ(text_of(h.value()).find(api_key), std::string::npos) << h.key();
  }
}

TEST_F(StatsCommands, LimitsEndOversizedAndStalledReplies) {
  // The commands offer no way to set limits, so this test calls get_json itself with the same kind
  // of service record, and waits for it on the runtime.
  const Service service{
      std::make_shared<PravikApiKey>(PravikApiKey{std::string(api_key), origin()}), http_};
  // Small enough to be hit quickly: 1000 bytes of body, and half a second without a byte arriving.
  const Limits small{.timeouts = {.connect = 5s, .inactivity = 500ms}, .body_limit = 1000};
  const auto get = [&](std::string path) {
    auto r = runtime_->block_on(get_json(service, "limits_test", std::move(path), small));
    return r ? bj::serialize(*r) : r.error();
  };
  // The body is 2002 bytes, twice the limit and a little more.
  override_answer(
      {{"path", "/champions"}, {"status", 200}, {"bodyText", "[" + std::string(2000, '1') + "]"}});
  override_answer({{"path", "/tierlist"}, {"action", "stall-body"}, {"bodyText", "[1,2,3,4,5,6]"}});
  override_answer({{"path", "/champion/ahri"}, {"action", "hang"}});
  const std::string big = get("/champions");
  const std::string stalled = get("/tierlist");
  const std::string hung = get("/champion/ahri");
  // The wording tells how far the exchange got. Once the reply has begun, as with the large and
  // the stalled body, it is a body error; when no reply came at all, it is an error sending the
  // request.
  EXPECT_EQ(big, "request or response body error for url (" + origin() +
                     "/champions): response body larger than the limit of 1000 bytes");
  EXPECT_EQ(stalled, "request or response body error for url (" + origin() +
                         "/tierlist): read timed out after 500 ms");
  EXPECT_EQ(hung, "error sending request for url (" + origin() +
                      "/champion/ahri): read timed out after 500 ms");
  // The scope is the name handed to get_json, so reporting happens there and not in the command
  // table.
  EXPECT_EQ(
      reports_->take(),
      (std::vector<Report>{{"limits_test", big}, {"limits_test", stalled}, {"limits_test", hung}}));
}

// A reply whose bytes keep coming, one a second, re-arms the inactivity time-out with each of
// them; only the deadline of the whole request ends it. The page's Retry is a new call, and it
// is answered.
TEST_F(StatsCommands, ADeadlineEndsATricklingReplyAndTheNextCallIsAnswered) {
  EXPECT_TRUE(Limits{}.timeouts.request.has_value()) << "the commands' requests have a deadline";
  const Service service{
      std::make_shared<PravikApiKey>(PravikApiKey{std::string(api_key), origin()}), http_};
  // The one-second gaps stay under the 3 seconds of allowed silence, so the inactivity limit does
  // not fire. The body has 32 bytes and would need about half a minute, so the 4-second deadline
  // falls in the middle of it.
  const Limits short_deadline{.timeouts = {.connect = 5s, .request = 4s, .inactivity = 3s}};
  // The override is used up by the first request, so the second call gets the fake's ordinary
  // page.
  override_answer({{"path", "/tierlist"},
                   {"action", "trickle"},
                   {"intervalMs", 1000},
                   {"bodyText", R"({"champions":[],"patch":"14.23"})"},
                   {"times", 1}});

  auto cut =
      runtime_->block_on(get_json(service, "lolalytics_get_tierlist", "/tierlist", short_deadline));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "request or response body error for url (" + origin() +
                             "/tierlist): request timed out after 4000 ms");
  EXPECT_EQ(reports_->take(), (std::vector<Report>{{"lolalytics_get_tierlist", cut.error()}}));

  const std::string retried = call("lolalytics_get_tierlist", "{}");
  EXPECT_TRUE(retried.starts_with("{")) << retried;
  // One request for the cut call and one for the new one: the client did not try again by itself
  // after the deadline.
  EXPECT_EQ(requests().size(), 2u);
}

}  // namespace
}  // namespace pravik::lolalytics
