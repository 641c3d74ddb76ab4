#pragma once
// The player lookup proxy's origin and key, from the settings PROXY_BASE_URL and PROXY_API_KEY.
// A setting that is missing or malformed stays an error text, which the lookup commands answer.
#include <string>

#include "common/result.hpp"

namespace pravik {

struct ProxyConfig {
  Result<std::string> base_url;
  Result<std::string> api_key;
};

}  // namespace pravik
