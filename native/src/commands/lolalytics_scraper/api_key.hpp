#pragma once
// The statistics service's API key, from the setting STATS_API_KEY, with the service's origin
// (STATS_BASE_URL) beside it, as the key is of no use without it. Each stays an error text while
// its setting is missing or malformed; the statistics commands then answer that text.
#include <string>

#include "common/result.hpp"

namespace pravik {

struct PravikApiKey {
  Result<std::string> key;
  Result<std::string> base_url;
};

}  // namespace pravik
