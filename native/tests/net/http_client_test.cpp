// The HTTPS client against a loopback server on Python's own TLS stack, with certificates
// made for the test run by the openssl command.
#include "net/http_client.hpp"

#include "net/runtime.hpp"

#include <gtest/gtest.h>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "support/temp_dir.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <dlfcn.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Every name lookup of this process passes here: counted, and held for the name "held.test" until
// the test lets it go.
namespace lookup_hook {
std::atomic<int> count = 0;
std::mutex m;
std::condition_variable cv;
bool holding = false;
bool released = false;
}  // namespace lookup_hook

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** res) {
  using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  ++lookup_hook::count;
  if (node != nullptr && std::string_view(node) == "held.test") {
    std::unique_lock lock(lookup_hook::m);
    lookup_hook::holding = true;
    lookup_hook::cv.notify_all();
    lookup_hook::cv.wait(lock, [] { return lookup_hook::released; });
    return EAI_NONAME;
  }
  return real(node, service, hints, res);
}

namespace pravik::net {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace json = boost::json;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The loopback server process: started once for the suite, ended by closing its input.
class LoopbackServer {
 public:
  void start(const fs::path& dir) {
    const fs::path source = std::getenv("PRAVIK_TEST_SOURCE_DIR");
    const std::string make_ca =
        "sh '" + (source / "make_test_ca.sh").string() + "' '" + (dir / "certs").string() + "'";
    ASSERT_EQ(std::system(make_ca.c_str()), 0) << "making the test certificates failed";
    certs_ = dir / "certs";
    record_ = dir / "record.jsonl";

    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = (source / "tls_server.py").string();
    const std::string certs = certs_.string(), record = record_.string();
    std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"),
                            const_cast<char*>(script.c_str()),
                            const_cast<char*>("--certs"),
                            const_cast<char*>(certs.c_str()),
                            const_cast<char*>("--record"),
                            const_cast<char*>(record.c_str()),
                            nullptr};
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];

    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    ASSERT_FALSE(line.empty()) << "the loopback server did not start";
    const auto ports = json::parse(line).as_object();
    for (const auto& [name, port] : ports) ports_[std::string(name)] = int(port.as_int64());
  }

  void stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ <= 0) return;
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(10ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  int port(const std::string& listener) const { return ports_.at(listener); }
  const fs::path& certs() const { return certs_; }

  // What the server recorded so far; entries before `from` are skipped.
  std::vector<json::object> records(std::size_t from = 0) const {
    std::vector<json::object> all;
    std::ifstream in(record_);
    std::string line;
    for (std::size_t i = 0; std::getline(in, line); ++i) {
      if (i >= from && !line.empty()) all.push_back(json::parse(line).as_object());
    }
    return all;
  }

 private:
  fs::path certs_, record_;
  pid_t pid_ = 0;
  int stdin_ = -1;
  std::map<std::string, int> ports_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    server_ = new LoopbackServer;
    server_->start(dir_->path());
    // The client finds the test CA the way it finds the system store.
    setenv("SSL_CERT_FILE", (server_->certs() / "ca.pem").c_str(), 1);
    runtime_ = new Runtime;
  }

  static void TearDownTestSuite() {
    delete runtime_;
    server_->stop();
    delete server_;
    delete dir_;
  }

  void SetUp() override {
    ASSERT_NE(runtime_, nullptr);
    mark_ = server_->records().size();
    auto client = HttpClient::create();
    ASSERT_TRUE(client) << client.error();
    client_.emplace(std::move(*client));
  }

  Result<HttpResponse> send(HttpRequest req, const HttpClient* via = nullptr) {
    return runtime_->block_on((via ? *via : *client_).request(std::move(req)));
  }

  static std::string url(const std::string& listener, const std::string& path,
                         const std::string& host = "127.0.0.1") {
    return "https://" + host + ":" + std::to_string(server_->port(listener)) + path;
  }

  // A URL of the good listener that redirects with the code to the location.
  static std::string redirect_url(unsigned code, std::string_view location) {
    std::string encoded;
    for (char ch : location) {
      if (std::isalnum(static_cast<unsigned char>(ch))) {
        encoded += ch;
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
        encoded += hex;
      }
    }
    return url("good", "/redirect?code=" + std::to_string(code) + "&to=" + encoded);
  }

  // Requests (not failed handshakes) that reached one listener during this test.
  std::vector<json::object> requests_to(const std::string& listener) const {
    std::vector<json::object> out;
    for (auto& r : server_->records(mark_)) {
      if (r.at("listener") == listener.c_str() && r.at("event") == "request") out.push_back(r);
    }
    return out;
  }

  static std::optional<std::string> header_of(const json::object& record, std::string_view name) {
    for (const auto& h : record.at("headers").as_array()) {
      const auto& pair = h.as_array();
      std::string key(pair[0].as_string());
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          })) {
        return std::string(pair[1].as_string());
      }
    }
    return std::nullopt;
  }

  static std::string body_of(const json::object& record) {
    // Python wrote the body in base64; decode it with the openssl command's own alphabet.
    const std::string b64(record.at("body_b64").as_string());
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : b64) {
      if (c == '=') break;
      acc = (acc << 6) | unsigned(alphabet.find(c));
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += char((acc >> bits) & 0xFF);
      }
    }
    return out;
  }

  static inline test::TempDir* dir_ = nullptr;
  static inline LoopbackServer* server_ = nullptr;
  static inline Runtime* runtime_ = nullptr;
  std::size_t mark_ = 0;
  std::optional<HttpClient> client_;
};

TEST_F(HttpClientTest, RequestsArriveAsSent) {
  struct Case {
    std::string method;
    std::string host;
    std::string path;
    std::optional<json::value> body;
  };
  const std::vector<Case> cases = {
      {"GET", "127.0.0.1", "/echo?q=a%20b&x=1", std::nullopt},
      {"GET", "localhost", "/echo", std::nullopt},
      {"POST", "127.0.0.1", "/echo", json::parse(R"({"a":[1,2],"b":"caf\u00e9","c":null})")},
      {"PATCH", "localhost", "/echo/x", json::parse(R"([5,"OnJsonApiEvent"])")},
      {"PUT", "127.0.0.1", "/echo", json::value(42)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.host + c.path);
    mark_ = server_->records().size();
    HttpRequest req;
    req.method = c.method;
    req.url = url("good", c.path, c.host);
    req.basic_auth = BasicAuth{"riot", "s3cr:et"};
    req.headers = {{"X-Api-Key", "k-123"}, {"Accept", "application/json"}};
    if (c.body) req.json(*c.body);

    auto res = send(req);
    ASSERT_TRUE(res) << res.error();
    EXPECT_EQ(res->status(), 200u);
    EXPECT_EQ(res->reason(), "OK");
    EXPECT_EQ(res->header("x-echo"), "yes");

    auto got = requests_to("good");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].at("method"), c.method.c_str());
    EXPECT_EQ(got[0].at("path"), c.path.c_str());
    EXPECT_EQ(header_of(got[0], "host"), c.host + ":" + std::to_string(server_->port("good")));
    // base64 of "riot:s3cr:et"
    EXPECT_EQ(header_of(got[0], "authorization"), "Basic cmlvdDpzM2NyOmV0");
    EXPECT_EQ(header_of(got[0], "x-api-key"), "k-123");
    EXPECT_EQ(header_of(got[0], "accept"), "application/json");
    if (c.body) {
      EXPECT_EQ(header_of(got[0], "content-type"), "application/json");
      EXPECT_EQ(json::parse(body_of(got[0])), *c.body);
    } else {
      EXPECT_EQ(body_of(got[0]), "");
      EXPECT_EQ(header_of(got[0], "content-type"), std::nullopt);
    }
  }
}

TEST_F(HttpClientTest, StatusCodesAndReasonPhrases) {
  const std::vector<std::pair<unsigned, std::string>> cases = {
      {201, "Created"},
      {404, "Not Found"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {413, "Content Too Large"},
      {599, "<unknown status code>"},
      {299, "<unknown status code>"},
  };
  for (const auto& [code, reason] : cases) {
    auto res = send(HttpRequest::get(url("good", "/status/" + std::to_string(code))));
    ASSERT_TRUE(res) << res.error();
    EXPECT_EQ(res->status(), code);
    EXPECT_EQ(res->reason(), reason);
    EXPECT_EQ(res->text(), "status " + std::to_string(code));  // a failing status is no error
  }
}

TEST_F(HttpClientTest, BodyAsJsonTextAndBytes) {
  auto good = send(HttpRequest::get(url("good", "/json")));
  ASSERT_TRUE(good) << good.error();
  auto value = good->json();
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(*value, json::parse(R"({"name":"pravik","list":[1,2,3]})"));

  auto bad = send(HttpRequest::get(url("good", "/notjson")));
  ASSERT_TRUE(bad) << bad.error();
  auto not_json = bad->json();
  ASSERT_FALSE(not_json);
  EXPECT_NE(not_json.error().find("error decoding response body for url (" +
                                  url("good", "/notjson") + "): syntax error at byte 9"),
            std::string::npos)
      << not_json.error();

  auto raw = send(HttpRequest::get(url("good", "/bytes")));
  ASSERT_TRUE(raw) << raw.error();
  const std::string expected_bytes = "ok \xff\xfe caf\xc3\xa9";
  ASSERT_EQ(raw->bytes().size(), expected_bytes.size());
  EXPECT_EQ(std::memcmp(raw->bytes().data(), expected_bytes.data(), expected_bytes.size()), 0);
  EXPECT_EQ(raw->text(), "ok \xEF\xBF\xBD\xEF\xBF\xBD caf\xc3\xa9");
}

TEST_F(HttpClientTest, VerificationFailuresStopBeforeAnyRequest) {
  struct Case {
    std::string listener;
    std::string host;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"foreign", "127.0.0.1", "certificate verify failed: unable to get local issuer certificate"},
      {"foreign", "localhost", "certificate verify failed: unable to get local issuer certificate"},
      {"wrongname", "127.0.0.1", "certificate verify failed: IP address mismatch"},
      {"wrongname", "localhost", "certificate verify failed: hostname mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listener + " as " + c.host);
    HttpRequest req = HttpRequest::get(url(c.listener, "/echo", c.host));
    req.basic_auth = BasicAuth{"riot", "token-must-not-leak"};
    auto res = send(req);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error(), "error sending request for url (" + url(c.listener, "/echo", c.host) +
                               "): tls handshake failed: " + c.reason);
    EXPECT_TRUE(requests_to(c.listener).empty());
  }
}

TEST_F(HttpClientTest, AGivenRootIsTheOnlyOneTrusted) {
  auto only_foreign = HttpClient::create(
      ClientOptions{.root_ca_pem = read_file(server_->certs() / "foreign_ca.pem")});
  ASSERT_TRUE(only_foreign) << only_foreign.error();
  auto trusted = send(HttpRequest::get(url("foreign", "/json")), &*only_foreign);
  ASSERT_TRUE(trusted) << trusted.error();
  EXPECT_EQ(trusted->status(), 200u);

  // The test CA of SSL_CERT_FILE no longer counts.
  auto refused = send(HttpRequest::get(url("good", "/json")), &*only_foreign);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("unable to get local issuer certificate"), std::string::npos)
      << refused.error();

  auto broken = HttpClient::create(ClientOptions{.root_ca_pem = "not a certificate"});
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("invalid root certificate"), std::string::npos);
}

// What the server gets after one redirect. Every request sends the same headers; those that
// reach the second hop are listed.
TEST_F(HttpClientTest, RedirectsWithinHttpsAreFollowed) {
  struct Case {
    unsigned code;
    std::string method;
    bool body;
    std::string location;  // %P: the good listener's port
    std::string final_method;
    bool body_kept;
    std::vector<std::string> headers_kept;
  };
  const std::vector<std::string> all = {"authorization", "x-api-key", "cookie", "accept",
                                        "content-type"};
  const std::vector<std::string> all_but_type = {"authorization", "x-api-key", "cookie", "accept"};
  const std::vector<Case> cases = {
      // Another origin (localhost is not 127.0.0.1): credentials and keys stay behind.
      {302, "GET", false, "https://localhost:%P/echo?hop=1", "GET", false, {"accept"}},
      {307, "GET", false, "https://localhost:%P/echo", "GET", false, {"accept"}},
      {303, "POST", true, "https://localhost:%P/echo", "GET", false, {"accept"}},
      {301, "GET", false, "/echo?relative=1", "GET", false, all_but_type},
      {303, "POST", true, "/echo", "GET", false, all_but_type},
      {302, "POST", true, "/echo", "GET", false, all_but_type},
      {307, "POST", true, "/echo", "POST", true, all},
      {308, "PUT", true, "https://127.0.0.1:%P/echo", "PUT", true, all},
  };
  const std::string port = std::to_string(server_->port("good"));
  for (const auto& c : cases) {
    std::string location = c.location;
    if (auto at = location.find("%P"); at != std::string::npos) location.replace(at, 2, port);
    SCOPED_TRACE(std::to_string(c.code) + " " + c.method + " to " + location);
    mark_ = server_->records().size();

    HttpRequest req;
    req.method = c.method;
    req.url = redirect_url(c.code, location);
    req.basic_auth = BasicAuth{"riot", "pw"};
    req.headers = {{"X-Api-Key", "k-1"}, {"Cookie", "c=1"}, {"Accept", "application/json"}};
    if (c.body) req.json(json::value{{"k", "v"}});

    auto res = send(req);
    ASSERT_TRUE(res) << res.error();
    EXPECT_EQ(res->status(), 200u);
    const std::string expected_url = location.starts_with("/") ? url("good", location) : location;
    EXPECT_EQ(res->url(), expected_url);

    auto got = requests_to("good");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].at("method"), c.final_method.c_str());
    EXPECT_EQ(body_of(got[1]), c.body_kept ? R"({"k":"v"})" : "");
    for (const auto& name : all) {
      const bool kept =
          std::find(c.headers_kept.begin(), c.headers_kept.end(), name) != c.headers_kept.end();
      EXPECT_EQ(header_of(got[1], name).has_value(), kept) << name;
    }
  }
}

TEST_F(HttpClientTest, ABodyIsNeverResentToAnotherOrigin) {
  const std::string other = "https://localhost:" + std::to_string(server_->port("good")) + "/echo";
  for (const unsigned code : {307u, 308u}) {
    SCOPED_TRACE(code);
    mark_ = server_->records().size();
    HttpRequest req;
    req.method = "POST";
    req.url = redirect_url(code, other);
    req.headers = {{"X-Api-Key", "k-1"}};
    req.json(json::value{{"k", "v"}});
    auto res = send(req);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error(), "error following redirect for url (" + req.url +
                               "): refusing to resend the request body to another origin (" +
                               other + ")");
    EXPECT_EQ(requests_to("good").size(), 1u);
  }
}

TEST_F(HttpClientTest, RedirectsLeavingHttpsAreRefused) {
  const std::string plain = "http://127.0.0.1:" + std::to_string(server_->port("plain")) + "/echo";
  auto res = send(HttpRequest::get(url("good", "/redirect?code=302&to=" + plain)));
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error(), "error following redirect for url (" +
                             url("good", "/redirect?code=302&to=" + plain) +
                             "): refusing redirect to non-https url (" + plain + ")");
  EXPECT_TRUE(requests_to("plain").empty());

  auto other = send(HttpRequest::get(url("good", "/redirect?code=307&to=ftp://127.0.0.1/x")));
  ASSERT_FALSE(other);
  EXPECT_NE(other.error().find("refusing redirect to non-https url (ftp://127.0.0.1/x)"),
            std::string::npos);
}

TEST_F(HttpClientTest, TooManyRedirectsEndWithAnError) {
  // /loop?n=K redirects to /loop?n=K+1 for ever.
  auto res = send(HttpRequest::get(url("good", "/loop")));
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error(), "error following redirect for url (" + url("good", "/loop?n=10") +
                             "): too many redirects (10)");
  EXPECT_EQ(requests_to("good").size(), 11u);
}

TEST_F(HttpClientTest, LargeBodiesArriveWhole) {
  constexpr std::size_t n = 6 * 1024 * 1024 + 17;
  std::string expected(n, '\0');
  for (std::size_t i = 0; i < n; ++i) expected[i] = char(((i % 251) * 7 + 3) % 251);
  for (std::string mode : {"", "&chunked=1"}) {
    SCOPED_TRACE(mode.empty() ? "content-length" : "chunked");
    auto res = send(HttpRequest::get(url("good", "/big?n=" + std::to_string(n) + mode)));
    ASSERT_TRUE(res) << res.error();
    ASSERT_EQ(res->raw_body().size(), n);
    EXPECT_TRUE(res->raw_body() == expected);
  }
}

TEST_F(HttpClientTest, TimeOutsFireWhenSet) {
  const std::string sending = "error sending request";
  const std::string body = "request or response body error";
  struct Case {
    std::string url;
    Timeouts timeouts;
    std::string kind;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // The stall listener accepts TCP and never answers the TLS handshake.
      {url("stall", "/"), Timeouts{.connect = 300ms}, sending, "connect timed out after 300 ms"},
      {url("stall", "/"), Timeouts{.request = 300ms, .inactivity = 300ms}, sending,
       "request timed out after 300 ms"},
      {url("good", "/stall"), Timeouts{.connect = 5000ms, .request = 300ms}, sending,
       "request timed out after 300 ms"},
      {url("good", "/stall"), Timeouts{.inactivity = 300ms}, sending,
       "read timed out after 300 ms"},
      {url("good", "/stall-body"), Timeouts{.inactivity = 300ms}, body,
       "read timed out after 300 ms"},
      {url("good", "/stall-body"), Timeouts{.request = 300ms, .inactivity = 60000ms}, body,
       "request timed out after 300 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected + " at " + c.url);
    HttpRequest req = HttpRequest::get(c.url);
    req.timeouts = c.timeouts;
    auto res = send(req);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error(), c.kind + " for url (" + c.url + "): " + c.expected);
  }
  // The client-wide default applies when the request brings none.
  auto impatient = HttpClient::create(ClientOptions{.timeouts = Timeouts{.request = 300ms}});
  ASSERT_TRUE(impatient);
  auto res = send(HttpRequest::get(url("good", "/stall")), &*impatient);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error(),
            sending + " for url (" + url("good", "/stall") + "): request timed out after 300 ms");
}

TEST_F(HttpClientTest, InactivityCountsFromTheLastProgress) {
  // 30 pieces 100 ms apart take three seconds, longer than the inactivity limit.
  HttpRequest req = HttpRequest::get(url("good", "/trickle?pieces=30&ms=100"));
  req.timeouts = Timeouts{.inactivity = 2000ms};
  auto res = send(req);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->raw_body().size(), 300u);
  EXPECT_EQ(res->raw_body().substr(290), "0000000029");
}

// Answers larger than the limit end in an error value, never in an allocation of what the peer
// announced; the run time goes on serving requests after each.
TEST_F(HttpClientTest, OversizedAnswersFailAtTheBodyLimit) {
  constexpr std::size_t mib = 1024 * 1024;
  struct Case {
    std::string path;
    std::optional<std::size_t> limit;  // default when unset
    std::optional<std::size_t> body;   // size of a body that fits; an error when unset
  };
  const std::vector<Case> cases = {
      {"/huge-length", std::nullopt, std::nullopt},    {"/huge-length", 512 * mib, std::nullopt},
      {"/endless", std::nullopt, std::nullopt},        {"/endless", mib, std::nullopt},
      {"/endless?to-eof=1", mib, std::nullopt},        {"/big?n=1048577", mib, std::nullopt},
      {"/big?n=1048577&chunked=1", mib, std::nullopt}, {"/big?n=1048576", mib, mib},
      {"/big?n=1048576&chunked=1", mib, mib},          {"/big?n=100", 100, 100},
  };
  for (const auto& c : cases) {
    const std::size_t limit = c.limit.value_or(default_body_limit);
    SCOPED_TRACE(c.path + " with a limit of " + std::to_string(limit));
    HttpRequest req = HttpRequest::get(url("good", c.path));
    if (c.limit) req.body_limit = *c.limit;
    auto res = send(req);
    if (c.body) {
      ASSERT_TRUE(res) << res.error();
      EXPECT_EQ(res->raw_body().size(), *c.body);
    } else {
      ASSERT_FALSE(res);
      EXPECT_EQ(res.error(), "request or response body error for url (" + req.url +
                                 "): response body larger than the limit of " +
                                 std::to_string(limit) + " bytes");
    }
    auto next = send(HttpRequest::get(url("good", "/json")));
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(next->text(), R"({"name":"pravik","list":[1,2,3]})");
  }
}

TEST_F(HttpClientTest, AnErrorBodyLeftUnreadClosesItsConnection) {
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo"))));
  for (const std::string path : {"/stall-body?code=404", "/huge-length?code=503"}) {
    SCOPED_TRACE(path);
    HttpRequest req = HttpRequest::get(url("good", path));
    req.read_error_body = false;
    req.timeouts = Timeouts{.request = 60s};
    auto res = send(req);
    ASSERT_TRUE(res) << res.error();
    EXPECT_EQ(res->status(), path.ends_with("404") ? 404u : 503u);
    EXPECT_EQ(res->raw_body(), "");
  }
  // A success is read as usual, whatever the flag.
  HttpRequest ok = HttpRequest::get(url("good", "/json"));
  ok.read_error_body = false;
  auto res = send(ok);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->raw_body(), R"({"name":"pravik","list":[1,2,3]})");
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo"))));

  const auto got = requests_to("good");
  ASSERT_EQ(got.size(), 5u);
  // The first connection went back to the pool and carried the first 404; each unread body
  // closed its connection, and the success after the last one kept its own.
  EXPECT_EQ(got[0].at("client_port"), got[1].at("client_port"));
  EXPECT_NE(got[1].at("client_port"), got[2].at("client_port"));
  EXPECT_NE(got[2].at("client_port"), got[3].at("client_port"));
  EXPECT_EQ(got[3].at("client_port"), got[4].at("client_port"));
}

TEST_F(HttpClientTest, AddressesAreConnectedWithoutALookup) {
  lookup_hook::count = 0;
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo"))));
  EXPECT_EQ(lookup_hook::count, 0);
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo", "localhost"))));
  EXPECT_GT(lookup_hook::count, 0);  // the hook does see the lookups of names

  // A lookup that does not end holds the resolver's one thread; an address connects regardless.
  auto held = runtime_->spawn([](HttpClient client) -> asio::awaitable<void> {
    (void)co_await client.get("https://held.test:1/");
  }(*client_));
  {
    std::unique_lock lock(lookup_hook::m);
    ASSERT_TRUE(lookup_hook::cv.wait_for(lock, 10s, [] { return lookup_hook::holding; }));
  }
  // Lets the lookup go after a generous wait, so that a client that needs it fails, not hangs.
  std::thread releaser([] {
    std::unique_lock lock(lookup_hook::m);
    lookup_hook::cv.wait_for(lock, 20s, [] { return lookup_hook::released; });
    lookup_hook::released = true;
    lookup_hook::cv.notify_all();
  });
  auto fresh = HttpClient::create();  // no pooled connection to fall back on
  ASSERT_TRUE(fresh);
  HttpRequest req = HttpRequest::get(url("good", "/echo"));
  req.timeouts = Timeouts{.connect = 10s};
  auto res = send(req, &*fresh);
  {
    std::lock_guard lock(lookup_hook::m);
    lookup_hook::released = true;
  }
  lookup_hook::cv.notify_all();
  releaser.join();
  EXPECT_TRUE(res) << res.error();
  EXPECT_TRUE(held.wait_for(10s));
}

TEST_F(HttpClientTest, AbortEndsAStalledRequest) {
  std::atomic<bool> returned = false;
  auto task = runtime_->spawn(
      [](HttpClient client, std::string url, std::atomic<bool>& returned) -> asio::awaitable<void> {
        auto res = co_await client.get(url);
        returned = true;
      }(*client_, url("good", "/stall"), returned));
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (requests_to("good").empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(requests_to("good").size(), 1u);
  task.abort();
  ASSERT_TRUE(task.wait_for(10s));
  EXPECT_FALSE(returned);
}

TEST_F(HttpClientTest, ClonesShareOneKeepAlivePool) {
  HttpClient clone = *client_;
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo"))));
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo")), &clone));
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo"))));
  auto got = requests_to("good");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].at("client_port"), got[1].at("client_port"));
  EXPECT_EQ(got[1].at("client_port"), got[2].at("client_port"));

  // Another client has a pool of its own.
  auto other = HttpClient::create();
  ASSERT_TRUE(other);
  ASSERT_TRUE(send(HttpRequest::get(url("good", "/echo")), &*other));
  got = requests_to("good");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NE(got[3].at("client_port"), got[0].at("client_port"));
}

TEST_F(HttpClientTest, AClientMayOutliveTheRunTimeOfItsConnections) {
  auto client = HttpClient::create();
  ASSERT_TRUE(client);
  {
    Runtime short_lived;
    auto res = short_lived.block_on(client->get(url("good", "/echo")));
    ASSERT_TRUE(res) << res.error();
  }
  // The idle connection went with its io_context; the pool does not reuse or touch it.
  auto again = send(HttpRequest::get(url("good", "/echo")), &*client);
  ASSERT_TRUE(again) << again.error();
  auto got = requests_to("good");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].at("client_port"), got[1].at("client_port"));
}

TEST_F(HttpClientTest, TransportAndBuilderErrorsNameTheUrlWithoutCredentials) {
  // A port that was free a moment ago: nothing listens there.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  const std::string closed = std::to_string(ntohs(addr.sin_port));
  const std::string plain = std::to_string(server_->port("plain"));

  struct Case {
    std::string url;
    std::vector<Header> headers;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"https://user:hunter2@127.0.0.1:" + closed + "/x?q=1#frag",
       {},
       "error sending request for url (https://127.0.0.1:" + closed +
           "/x?q=1): connect failed: Connection refused"},
      {"https://127.0.0.1:" + plain + "/echo",
       {},
       "error sending request for url (https://127.0.0.1:" + plain +
           "/echo): tls handshake failed: "},
      {"http://127.0.0.1:" + plain + "/echo",
       {},
       "builder error for url (http://127.0.0.1:" + plain + "/echo): unsupported scheme \"http\""},
      {"not a url", {}, "builder error for url (not a url): invalid url"},
      {url("good", "/echo"),
       {{"X-Evil", "a\r\nInjected: 1"}},
       "builder error for url (" + url("good", "/echo") + "): invalid value for header \"X-Evil\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    HttpRequest req = HttpRequest::get(c.url);
    req.headers = c.headers;
    auto res = send(req);
    ASSERT_FALSE(res);
    EXPECT_TRUE(res.error().starts_with(c.expected)) << res.error();
    EXPECT_EQ(res.error().find("hunter2"), std::string::npos);
  }
  EXPECT_TRUE(requests_to("good").empty());
  EXPECT_TRUE(requests_to("plain").empty());
}

// An abort that runs on the caller's strand while the request's last step waits behind it must
// leave nothing queued that points into the request once it has ended. The run is stepped on this
// thread, one handler at a time, to build that order exactly: the peer answers the TLS greeting
// with plain text, and the client's read of it is queued behind the abort.
TEST(HttpClientAbort, AnAbortMeetingTheQueuedEndOfARequestLeavesNothingBehind) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  auto client = HttpClient::create();
  ASSERT_TRUE(client);

  asio::io_context io;
  auto caller = asio::make_strand(io);
  auto signal = std::make_unique<asio::cancellation_signal>();
  bool finished = false;
  bool aborted = false;
  asio::co_spawn(
      caller,
      [](HttpClient c, std::string url, bool& aborted) -> asio::awaitable<void> {
        try {
          (void)co_await c.get(url);
        } catch (const boost::system::system_error& e) {
          aborted = e.code() == asio::error::operation_aborted;
        }
      }(*client, "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", aborted),
      asio::bind_cancellation_slot(signal->slot(), [&](std::exception_ptr) { finished = true; }));

  const auto deadline = std::chrono::steady_clock::now() + 20s;
  const auto in_time = [&] { return std::chrono::steady_clock::now() < deadline; };
  int peer = -1;
  char buf[4096];
  ssize_t got = -1;
  while (got <= 0 && in_time()) {
    if (io.poll() == 0) poll(nullptr, 0, 1);  // nothing ready yet
    if (peer < 0) peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer >= 0) got = recv(peer, buf, sizeof buf, 0);
  }
  ASSERT_GT(got, 0) << "no TLS greeting";
  const std::string plain = "HTTP/1.1 400 Bad Request\r\n\r\n";
  ASSERT_EQ(::send(peer, plain.data(), plain.size(), MSG_NOSIGNAL), ssize_t(plain.size()));
  int unacknowledged = 1;
  while (unacknowledged > 0 && in_time()) ioctl(peer, SIOCOUTQ, &unacknowledged);
  ASSERT_EQ(unacknowledged, 0);  // the answer is in the client's socket

  // The reactor takes in the answer while a plain handler runs. The abort is queued on the
  // caller's strand, as the task handle queues it; behind it, the client's read of the answer.
  asio::post(io, [] {});
  ASSERT_EQ(io.poll_one(), 1u);
  asio::post(caller, [&] { signal->emit(asio::cancellation_type::terminal); });
  ASSERT_EQ(io.poll_one(), 1u);
  ASSERT_FALSE(finished);

  while (!finished && in_time()) {
    if (io.poll() == 0) poll(nullptr, 0, 1);
  }
  ASSERT_TRUE(finished);
  EXPECT_TRUE(aborted);
  while (io.poll() > 0) {
  }
  close(peer);
  close(listener);
}

}  // namespace
}  // namespace pravik::net
