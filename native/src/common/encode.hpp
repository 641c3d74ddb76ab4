#pragma once
// Percent encoding of one path segment or query value: letters, digits and "-._~" stay, every
// other byte becomes "%" and two uppercase hex digits. Shared by the lookup and statistics clients
// so both send exactly the same bytes for the same text.
#include <string>
#include <string_view>

namespace pravik {

std::string encode(std::string_view text);

}  // namespace pravik
