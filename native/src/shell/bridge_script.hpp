#pragma once

#include <string_view>

namespace pravik::shell {

// The name of the script-message handler the bridge posts to.
inline constexpr const char* kMessageHandlerName = "pravik";

// The user script that defines window.__PRAVIK__ (invoke, listen) in the top frame.
std::string_view bridge_script();

}  // namespace pravik::shell
