#pragma once
// What the lookup tests run against: the fake lookup proxy and the fake League Client, started
// once for the test program, the shared HTTPS client trusting the fakes' authority, and a
// telemetry seam that keeps every event the native side sends.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/lcu/lcu_state.hpp"
#include "commands/riot/proxy_config.hpp"
#include "lib/telemetry.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"
#include "support/fake_process.hpp"

namespace pravik::riot::testing {

class CapturedEvents {
 public:
  // Drops every event reported so far, queued ones included.
  void clear();
  // Sends a report of its own and waits until it arrives: the queue keeps order, so every event
  // reported before it has arrived too. The events before the marker, in order.
  std::vector<telemetry::Event> settle();
};

struct Peers {
  std::unique_ptr<test::FakeProcess> proxy;
  std::unique_ptr<test::FakeProcess> league;
  std::optional<net::HttpClient> http;
  ProxyConfig config{fail("unset"), fail("unset")};
  net::Runtime* runtime = nullptr;
  CapturedEvents events;
  std::string error;  // why the peers could not start; empty when they did

  lcu::LcuConnection league_connection() const;
};

// Started on first use; the fakes stop when the program ends.
Peers& peers();

// A loopback port on which nothing listens: bound, then released.
std::uint16_t closed_port();

// The HTTP log of a fake since its last clear, in order.
boost::json::array http_log(test::FakeProcess& fake);
std::string text_of(const boost::json::value& v);

// The `value` of an "$exception" event.
std::string exception_value(const telemetry::Event& event);

}  // namespace pravik::riot::testing
