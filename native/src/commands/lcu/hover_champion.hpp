#pragma once
// lcu_hover_champion: puts a champion into the local player's open pick action without locking
// it in, after checking that champion select is still on, that the player has an open pick and
// that the champion can still be picked. A failed check sends nothing.
#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <string>

#include "commands/lcu/lcu_state.hpp"
#include "common/result.hpp"

namespace pravik::lcu {

inline constexpr std::string_view select_no_longer_active = "Champion select is no longer active.";
inline constexpr std::string_view invalid_champion = "Choose a valid champion.";
inline constexpr std::string_view no_pick_available =
    "No champion pick is available for you right now.";
inline constexpr std::string_view already_locked_in = "Your champion is already locked in.";
inline constexpr std::string_view champion_unavailable = "That champion has been picked or banned.";

struct HoverRequest {
  std::string endpoint;
  boost::json::value body;  // {"championId":…,"completed":false}
};

// The request that hovers `champion_id` in this champion-select session, or the first check
// that fails: a valid id, an open pick of the local player, a champion nobody picked or banned.
Result<HoverRequest> hover_request(const boost::json::value& session, std::int32_t champion_id);

boost::asio::awaitable<Result<void>> lcu_hover_champion(const LcuState& state,
                                                        std::int32_t champion_id);

}  // namespace pravik::lcu
