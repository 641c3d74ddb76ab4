#pragma once
// The statistics service's API key, from the setting STATS_API_KEY; an error text while it is
// missing or malformed.
#include <string>

#include "common/result.hpp"

namespace pravik {

struct PravikApiKey {
  Result<std::string> key;
};

}  // namespace pravik
