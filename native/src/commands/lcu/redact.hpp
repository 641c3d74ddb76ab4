#pragma once
// Endpoints as they may appear in status error texts: no query values, no player ids.
#include <string>
#include <string_view>

namespace pravik::lcu {

// Cuts the query to "?<redacted>" and replaces every path segment that follows a segment
// "puuid" with "<redacted>".
std::string redact_endpoint(std::string_view endpoint);

}  // namespace pravik::lcu
