// "Is anything still accepting on this port?": one blocking TCP connect with a time-out, closed at
// once. For plain threads (the League client watcher), not for the run time's io threads.
#pragma once

#include "common/result.hpp"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace pravik::net {

// Connects to a numeric IPv4 or IPv6 address. Fails on refusal, time-out or any other error, with
// a short text saying which.
Result<void> tcp_probe(std::string_view address, std::uint16_t port,
                       std::chrono::milliseconds timeout);

}  // namespace pravik::net
