#pragma once
// lcu_set_my_spells: sets the local player's two summoner spells in champion select, as given:
// no check of the values or of the phase; the client's answer decides.
#include <boost/asio/awaitable.hpp>

#include <cstdint>

#include "commands/lcu/lcu_state.hpp"
#include "common/result.hpp"

namespace pravik::lcu {

boost::asio::awaitable<Result<void>> lcu_set_my_spells(const LcuState& state,
                                                       std::int32_t spell1_id,
                                                       std::int32_t spell2_id);

}  // namespace pravik::lcu
