#pragma once
// What the event WebSocket carries: the subscription frames, the Authorization value, how a frame
// is read, and the rules by which one event message changes the working snapshot. No I/O.
#include <boost/json/value.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/champ_select/documents.hpp"
#include "commands/champ_select/snapshot.hpp"
#include "common/result.hpp"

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

// What the rules read of one message: whether it is an event message ([8, name, {"data": ...}]),
// which subscribed event it names, and its data as that event's rule reads it.
struct EventMessage {
  enum class Name : std::uint8_t { none, phase, session, pickable };  // none: no name, or another
  enum class Data : std::uint8_t { missing, null, text, other };

  bool is_event = false;
  Name name = Name::none;
  Data data = Data::missing;
  std::string text;                       // a phase event's data
  champ_select::SessionDocument session;  // a session event's data, unless null or missing
  std::optional<std::vector<std::int32_t>> champion_ids;  // champion_ids of a pickable event's data

  bool operator==(const EventMessage&) const = default;

  // Nothing read; the lists keep their storage.
  void clear();
};

// Written over `into`.
void read_event(const boost::json::value& message, EventMessage& into);

// Reads frame after frame straight from their text, as parse_strict and read_event would, without
// building a value tree and, once warm, without allocating.
class EventReader {
 public:
  EventReader();
  ~EventReader();
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  // A text that is not strict JSON fails with parse_strict's reason (its position shown).
  Result<void> read(std::string_view frame, EventMessage& into);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Applies one message to the working snapshot. Anything that is not an event message for one of
// the subscribed events changes nothing.
EventOutcome apply_event(const EventMessage& message, champ_select::ChampSelectSnapshot& working);
// The same for a parsed message.
EventOutcome apply_event(const boost::json::value& message,
                         champ_select::ChampSelectSnapshot& working);

}  // namespace pravik::lcu_ws
