#pragma once
// lcu_get_platform_id: the platform id of the account logged in to the League Client ("EUW1"):
// its region mapped by a fixed table, else what the client reports as its platform id.
#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "commands/lcu/lcu_state.hpp"
#include "common/result.hpp"

namespace pravik::lcu {

// The platform id of a region code, matched after upper-casing it; nothing is trimmed.
std::optional<std::string_view> region_code_to_platform_id(std::string_view region);

// A region the table does not know is written to standard error and reported under "lcu"; the
// page only ever sees the result of the fallback request.
boost::asio::awaitable<Result<std::string>> lcu_get_platform_id(const LcuState& state);

}  // namespace pravik::lcu
