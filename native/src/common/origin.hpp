#pragma once
// An https origin: scheme, host and optional port, nothing else, so that paths append cleanly.
#include <string_view>

namespace pravik {

bool is_https_origin(std::string_view text);

}  // namespace pravik
