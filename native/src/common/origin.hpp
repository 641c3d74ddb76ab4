#pragma once
// An https origin: "https://", a host and an optional ":port", nothing else, so that paths append
// cleanly and the text can stand as one source of a content security policy.
#include <string_view>

namespace pravik {

// The host is an IPv4 literal, an IPv6 literal in brackets or a DNS name (letters, digits and
// hyphens in dot-separated labels); the port is 1 to 65535.
bool is_https_origin(std::string_view text);

}  // namespace pravik
