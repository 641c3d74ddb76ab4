#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pravik::shell {

// Decodes %XX escapes; nothing when an escape is malformed. "+" stays "+" (paths, not forms).
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace pravik::shell
