#pragma once
// Internal to the shell: the page scheme (pravik://localhost/) and the asset protocol
// (asset://localhost/<percent-encoded absolute path>).

#include <memory>

#include "shell/compat.hpp"

namespace pravik::shell {

struct Core;

inline constexpr const char* kPageScheme = "pravik";
inline constexpr const char* kAssetScheme = "asset";

void register_uri_schemes(WebKitWebContext* context, const std::shared_ptr<Core>& core);

}  // namespace pravik::shell
