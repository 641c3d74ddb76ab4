#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pravik::shell {

// The origin the embedded page is served from.
inline constexpr std::string_view kPageOrigin = "pravik://localhost";

// True when `url` belongs to `origin` ("scheme://host[:port]"): exactly that text, then nothing or
// the path, query or fragment.
bool in_origin(std::string_view url, std::string_view origin);

// True for URLs of the page's own origin (exactly this scheme, host and no port or user part).
bool is_page_origin(std::string_view url);

// The origin of an absolute http or https URL without a user part, e.g. "http://localhost:1420";
// nothing for any other URL.
std::optional<std::string> http_origin(std::string_view url);

// Whether the web view may navigate a frame to `url`: the page's own origin (`own_origin`) and the
// blank documents a frame starts with; every other origin, file: included, is refused.
bool navigation_allowed(std::string_view url, std::string_view own_origin = kPageOrigin);

}  // namespace pravik::shell
