#pragma once

#include <string_view>

namespace pravik::shell {

// The origin the embedded page is served from.
inline constexpr std::string_view kPageOrigin = "pravik://localhost";

// True for URLs of the page's own origin (exactly this scheme, host and no port or user part).
bool is_page_origin(std::string_view url);

// Whether the web view may navigate a frame to `url`: the page's own origin and the blank
// documents a frame starts with; every other origin, file: included, is refused.
bool navigation_allowed(std::string_view url);

}  // namespace pravik::shell
