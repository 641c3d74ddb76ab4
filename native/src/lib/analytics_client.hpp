#pragma once
// The product-analytics capture call over the shared HTTPS client: one POST per event, bounded in
// time so a stalled host never holds the sender for long.
#include <chrono>
#include <memory>
#include <string>

#include "common/result.hpp"
#include "lib/telemetry.hpp"

namespace pravik::net {
class HttpClient;
class Runtime;
}  // namespace pravik::net

namespace pravik {

struct AnalyticsTimeouts {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds request{10000};
};

// Fails when the host is not an https origin or the project key has not its form; telemetry then
// stays off for the run.
Result<std::shared_ptr<telemetry::AnalyticsClient>> make_analytics_client(
    std::string host, std::string project_key, const net::HttpClient& http, net::Runtime& runtime,
    AnalyticsTimeouts timeouts = {});

}  // namespace pravik
