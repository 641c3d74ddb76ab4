#pragma once
// What the event WebSocket carries: the subscription frames, the Authorization value, and the
// rules by which one event message changes the working snapshot. Pure functions; no I/O.
#include <boost/json/value.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "commands/champ_select/snapshot.hpp"

namespace pravik::lcu_ws {

// "Basic " + Base64 of "riot:" + token.
std::string authorization_value(std::string_view auth_token);

// The events subscribed to, in subscription order: phase, session, pickable ids.
const std::array<std::string_view, 3>& subscribed_events();

// [5,"<name>"] without spaces.
std::string subscription_frame(std::string_view event_name);

// "ChampSelect", "GameStart", "InProgress", "Reconnect": the snapshot is kept through them.
bool is_live_phase(std::string_view phase);

inline constexpr std::string_view phase_without_string = "gameflow-phase event without string data";

struct EventOutcome {
  bool hydrate = false;                // champion select just began: re-read its documents
  std::optional<std::string> problem;  // to print under "[lcu_ws]" and report; snapshot unchanged
};

// Applies one parsed message to the working snapshot. Anything that is not an event message
// ([8, name, {data}]) for one of the subscribed events changes nothing.
EventOutcome apply_event(const boost::json::value& message,
                         champ_select::ChampSelectSnapshot& working);

}  // namespace pravik::lcu_ws
