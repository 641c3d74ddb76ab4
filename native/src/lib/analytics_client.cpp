/*
 * Sends one telemetry event as a JSON POST and returns the outcome as a Result. The factory checks
 * the host and project key, then builds a client that owns its strings and a copy of the HTTP
 * client but only refers to the runtime, which must outlive it. A capture blocks the calling
 * thread until the request ends; transport errors, refused statuses and standard exceptions from
 * the sending all come back as errors.
 */
#include "lib/analytics_client.hpp"

#include <boost/json/serialize.hpp>
#include <chrono>
#include <ctime>

#include "lib/settings.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik {
namespace {

namespace bj = boost::json;

std::string utc_timestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // What is left after whole seconds: an epoch count of 5042 ms gives 42, printed as "042".
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // strftime returns the length without the terminating zero, 19 here, so the fraction starts over
  // that zero.
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms.count()));
  return buf;
}

class PosthogClient : public telemetry::AnalyticsClient {
 public:
  PosthogClient(std::string host, std::string key, net::HttpClient http, net::Runtime& runtime,
                AnalyticsTimeouts timeouts)
      : url_(std::move(host) + "/capture/"),
        key_(std::move(key)),
        http_(std::move(http)),
        runtime_(runtime),
        timeouts_(timeouts) {}

  Result<void> capture(const telemetry::Event& event) override {
    bj::object body{{"api_key", key_},
                    {"event", event.name},
                    {"distinct_id", event.distinct_id},
                    {"properties", event.properties},
                    {"timestamp", utc_timestamp()}};
    net::HttpRequest req;
    req.method = "POST";
    req.url = url_;
    req.json(body);
    req.timeouts = net::Timeouts{timeouts_.connect, timeouts_.request};
    try {
      auto res = runtime_.block_on(http_.request(std::move(req)));
      if (!res) return fail(res.error());
      // An answer with a bad status still arrived, so it is no transport error and needs its own
      // check.
      if (!res->ok()) return fail("analytics host answered " + std::to_string(res->status()));
      return {};
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }

 private:
  std::string url_;
  std::string key_;
  net::HttpClient http_;
  net::Runtime& runtime_;
  AnalyticsTimeouts timeouts_;
};

}  // namespace

Result<std::shared_ptr<telemetry::AnalyticsClient>> make_analytics_client(
    std::string host, std::string project_key, const net::HttpClient& http, net::Runtime& runtime,
    AnalyticsTimeouts timeouts) {
  if (auto problem = settings::check_form(settings::Name::analytics_host, host)) {
    return fail("analytics host unusable: " + *problem);
  }
  if (auto problem = settings::check_form(settings::Name::analytics_project_key, project_key)) {
    return fail("analytics project key unusable: " + *problem);
  }
  return std::shared_ptr<telemetry::AnalyticsClient>(std::make_shared<PosthogClient>(
      std::move(host), std::move(project_key), http, runtime, timeouts));
}

}  // namespace pravik
