#include "commands/lcu_ws/events.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include "commands/champ_select/documents.hpp"
#include "commands/lcu/endpoints.hpp"
#include "net/header_text.hpp"

namespace pravik::lcu_ws {

namespace bj = boost::json;
namespace ep = lcu::endpoints;

std::string authorization_value(std::string_view auth_token) {
  return net::basic_authorization("riot", auth_token);
}

const std::array<std::string_view, 3>& subscribed_events() {
  static constexpr std::array<std::string_view, 3> names{
      ep::gameflow_phase_event, ep::champ_select_session_event, ep::pickable_champion_ids_event};
  return names;
}

std::string subscription_frame(std::string_view event_name) {
  bj::array frame{5, bj::string(event_name)};
  return bj::serialize(frame);
}

bool is_live_phase(std::string_view phase) {
  return phase == "ChampSelect" || phase == "GameStart" || phase == "InProgress" ||
         phase == "Reconnect";
}

namespace {

bool is_integer_eight(const bj::value& v) {
  return (v.is_int64() && v.get_int64() == 8) || (v.is_uint64() && v.get_uint64() == 8);
}

EventOutcome apply_phase(const bj::value* data, champ_select::ChampSelectSnapshot& working) {
  if (data == nullptr || !data->is_string()) {
    return {.problem = std::string(phase_without_string)};
  }
  const std::string old_phase = working.phase;
  working.phase.assign(data->get_string());
  if (working.phase == "ChampSelect" && old_phase != "ChampSelect") return {.hydrate = true};
  if (!is_live_phase(working.phase) && is_live_phase(old_phase)) working.clear_champ_select();
  return {};
}

void apply_session(const bj::value* data, champ_select::ChampSelectSnapshot& working) {
  if (data == nullptr) return;
  if (data->is_null()) {
    if (!is_live_phase(working.phase)) working.clear_champ_select();
    return;
  }
  champ_select::apply_session_value(*data, working);
}

void apply_pickable(const bj::value* data, champ_select::ChampSelectSnapshot& working) {
  if (working.phase != "ChampSelect") return;
  working.pickable_champion_ids =
      data != nullptr ? champ_select::champion_ids(*data) : std::nullopt;
  working.retain_local_availability();
}

}  // namespace

EventOutcome apply_event(const bj::value& message, champ_select::ChampSelectSnapshot& working) {
  const auto* array = message.if_array();
  if (array == nullptr || array->empty() || !is_integer_eight((*array)[0])) return {};
  std::optional<std::string_view> name;
  if (array->size() > 1 && (*array)[1].is_string()) name = (*array)[1].get_string();
  const bj::value* data = nullptr;
  if (array->size() > 2) {
    if (const auto* payload = (*array)[2].if_object()) data = payload->if_contains("data");
  }
  if (name == ep::gameflow_phase_event) return apply_phase(data, working);
  if (name == ep::champ_select_session_event) apply_session(data, working);
  if (name == ep::pickable_champion_ids_event) apply_pickable(data, working);
  return {};
}

}  // namespace pravik::lcu_ws
