#pragma once
// Lower case by the full Unicode mapping, not ASCII only: "MiXeD" gives "mixed", "ÉTÉ" "été",
// a word-final capital sigma the final small sigma, and "İ" the two characters "i̇".
#include <string>
#include <string_view>

namespace pravik {

// Takes valid UTF-8 text (as every JSON string is). Text that is not valid UTF-8 comes back
// unchanged.
std::string lower_case(std::string_view text);

}  // namespace pravik
