/*
 * Launches one fake proxy and one fake League Client for the whole test process and captures
 * telemetry in memory, so tests can check what was sent and reported. The first call to peers()
 * does the setup; a failure is kept as text in error, which fixtures must check before using the
 * rest. Reports reach the recorder through a sender thread, so settle() sends a marker and waits
 * for it before handing over what came earlier.
 */
#include "riot/peers.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "commands/lcu/lcu_client.hpp"
#include "support/temp_dir.hpp"

namespace pravik::riot::testing {
namespace {

namespace bj = boost::json;
using namespace std::chrono_literals;

// The lock is needed because events are stored on the sender thread while a test waits in until().
class Recorder : public telemetry::AnalyticsClient {
 public:
  Result<void> capture(const telemetry::Event& event) override {
    std::lock_guard lock(m_);
    events_.push_back(event);
    cv_.notify_all();
    return {};
  }
  // Returns the events that came before the marker and then empties the list, so each event is
  // handed out once. If the marker hasn't come after 30 seconds, it returns whatever has arrived.
  std::vector<telemetry::Event> until(std::string_view marker) {
    std::unique_lock lock(m_);
    auto seen = [&] {
      for (const auto& e : events_) {
        if (exception_value(e) == marker) return true;
      }
      return false;
    };
    cv_.wait_for(lock, 30s, seen);
    std::vector<telemetry::Event> before;
    for (const auto& e : events_) {
      if (exception_value(e) == marker) break;
      before.push_back(e);
    }
    events_.clear();
    return before;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<telemetry::Event> events_;
};

Recorder& recorder() {
  static auto* r = new Recorder;  // the sender thread may use it until the process ends
  return *r;
}

void start(Peers& p) {
  p.runtime = new net::Runtime();  // left to the end of the process, like the program's own
  // Static so that the directory outlives this function; both fakes are given the same one.
  static test::TempDir pki;
  auto proxy = test::FakeProcess::start({.kind = "proxy", .pki_dir = pki.path()});
  if (!proxy) {
    p.error = proxy.error();
    return;
  }
  p.proxy = std::move(*proxy);
  auto league = test::FakeProcess::start({.kind = "league", .pki_dir = pki.path()});
  if (!league) {
    p.error = league.error();
    return;
  }
  p.league = std::move(*league);

  // Can only be read once both fakes run, as each one names its own certificate file.
  auto ca = p.proxy->read_file("caFile");
  auto lcu_ca = p.league->read_file("lcuCaFile");
  if (!ca || !lcu_ca) {
    p.error = !ca ? ca.error() : lcu_ca.error();
    return;
  }
  auto http = net::HttpClient::create({.root_ca_pem = *ca});
  if (!http) {
    p.error = http.error();
    return;
  }
  p.http = std::move(*http);
  p.config = ProxyConfig{p.proxy->text("origin"), p.proxy->text("apiKey")};
  lcu::install_root_cert(*lcu_ca);

  // The empty deleter keeps the shared pointer from freeing the recorder, which must last as long
  // as the process.
  telemetry::install(telemetry::Telemetry::start(
      std::shared_ptr<telemetry::AnalyticsClient>(&recorder(), [](auto*) {})));
  telemetry::set_enabled(true);
  telemetry::set_install_id("riot-test-install");
}

}  // namespace

void CapturedEvents::clear() {
  (void)settle();  // events still queued from earlier reports arrive first
}

std::vector<telemetry::Event> CapturedEvents::settle() {
  static int count = 0;
  // The counter makes each marker new, "settle-marker-1" then "settle-marker-2", so a late one
  // can't end a later wait. It takes the same route as a real report and so arrives behind those
  // made before it.
  const std::string marker = "settle-marker-" + std::to_string(++count);
  telemetry::report_err("riot_test", marker);
  return recorder().until(marker);
}

lcu::LcuConnection Peers::league_connection() const {
  return {league->port(), league->text("token")};
}

Peers& peers() {
  static Peers p;
  static std::once_flag once;
  // Runs once even if the start fails: later callers see the same error and no second launch is
  // tried.
  std::call_once(once, [] { start(p); });
  return p;
}

std::uint16_t closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks the system for a free one, which getsockname reads back. Closing the
  // socket leaves nothing listening there, so a connection is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  EXPECT_TRUE(bound);
  return ntohs(addr.sin_port);
}

bj::array http_log(test::FakeProcess& fake) {
  auto log = fake.log("kind=http");
  // An unreadable log fails the test here, so the empty array returned next can't pass for "no
  // requests".
  EXPECT_TRUE(log.has_value()) << (log ? "" : log.error());
  return log ? std::move(*log) : bj::array{};
}

std::string text_of(const bj::value& v) {
  // Strings come back without quotes and the rest as JSON, so a level of 187 gives "187".
  return v.is_string() ? std::string(v.get_string()) : bj::serialize(v);
}

// Gives an empty string when the event has no exception text, which never equals a marker.
std::string exception_value(const telemetry::Event& event) {
  const auto* list = event.properties.if_contains("$exception_list");
  if (list == nullptr || !list->is_array() || list->as_array().empty()) return {};
  const auto* value = list->as_array()[0].as_object().if_contains("value");
  return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

}  // namespace pravik::riot::testing
