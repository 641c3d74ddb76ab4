#pragma once

#include <boost/json/object.hpp>
#include <string>

namespace pravik::shell {

// The name of the script-message handler the bridge posts to.
inline constexpr const char* kMessageHandlerName = "pravik";

// The user script that defines window.__PRAVIK__ (invoke, listen, and `config`, a frozen copy of
// `config`) in the top frame.
std::string bridge_script(const boost::json::object& config);

}  // namespace pravik::shell
