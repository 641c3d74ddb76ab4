// Text frames of the League Client's event WebSocket through the task's frame handling: the frame
// read from its text (against the strict parse read by read_event), apply_event on the working
// snapshot, emit_if_changed with the snapshot from before the frame. The requests of a hydration
// are the one step left out (it runs no rule of its own).
//
// Input: the frames of one connection as a JSON text sequence (each after 0x1E), or one frame.
//
// Properties: a frame read from its text is refused, with the same reason, or read into the same
// message, as its strict parse read by read_event; a frame that is not an event message for a
// subscribed event changes nothing; a phase event without string data is a problem and changes
// nothing; a phase event sets the phase, asks for hydration exactly on entering champion select
// and clears the rest on leaving the live phases; a session event with null data clears outside
// the live phases only; a pickable list counts only in champion select; every change is stored
// and emitted once, every non-change neither.
#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include "commands/champ_select/snapshot.hpp"
#include "commands/lcu/endpoints.hpp"
#include "commands/lcu_ws/events.hpp"
#include "json/strict.hpp"
#include "support/check.hpp"
#include "support/snapshot_checks.hpp"

namespace {

namespace bj = boost::json;
namespace cs = pravik::champ_select;
namespace ep = pravik::lcu::endpoints;
namespace ws = pravik::lcu_ws;
using pravik::fuzz::check;

struct Message {
  bool event = false;  // an array whose first element is the integer 8
  std::optional<std::string_view> name;
  const bj::value* data = nullptr;
};

Message read_message(const bj::value& v) {
  Message m;
  const auto* a = v.if_array();
  if (a == nullptr || a->empty()) return m;
  const auto& first = (*a)[0];
  m.event = (first.is_int64() && first.get_int64() == 8) ||
            (first.is_uint64() && first.get_uint64() == 8);
  if (a->size() > 1 && (*a)[1].is_string()) m.name = (*a)[1].get_string();
  if (a->size() > 2 && (*a)[2].is_object()) m.data = (*a)[2].get_object().if_contains("data");
  return m;
}

bool idle_but_phase(const cs::ChampSelectSnapshot& s) {
  cs::ChampSelectSnapshot idle;
  idle.phase = s.phase;
  return s == idle;
}

void check_frame(const Message& m, const ws::EventOutcome& outcome,
                 const cs::ChampSelectSnapshot& before, const cs::ChampSelectSnapshot& after) {
  const bool subscribed = m.name == ep::gameflow_phase_event ||
                          m.name == ep::champ_select_session_event ||
                          m.name == ep::pickable_champion_ids_event;
  if (!m.event || !subscribed) {
    check(after == before && !outcome.hydrate && !outcome.problem,
          "a frame that is no event of a subscribed name changes nothing");
    return;
  }
  if (m.name == ep::gameflow_phase_event) {
    if (m.data == nullptr || !m.data->is_string()) {
      check(outcome.problem == ws::phase_without_string && after == before && !outcome.hydrate,
            "a phase event without string data is a problem and changes nothing");
      return;
    }
    check(after.phase == m.data->get_string(), "a phase event sets the phase");
    check(outcome.hydrate == (after.phase == "ChampSelect" && before.phase != "ChampSelect"),
          "champion select is hydrated exactly when it begins");
    if (!ws::is_live_phase(after.phase) && ws::is_live_phase(before.phase)) {
      check(idle_but_phase(after), "leaving the live phases clears all but the phase");
    } else {
      cs::ChampSelectSnapshot rest = after;
      rest.phase = before.phase;
      check(rest == before, "a phase event within or outside the live phases keeps the rest");
    }
    return;
  }
  check(!outcome.hydrate && !outcome.problem, "only phase events hydrate or complain");
  if (m.name == ep::champ_select_session_event) {
    if (m.data == nullptr) {
      check(after == before, "a session event without data changes nothing");
    } else if (m.data->is_null()) {
      if (ws::is_live_phase(before.phase)) {
        check(after == before, "a session ended within the live phases keeps the snapshot");
      } else {
        check(idle_but_phase(after) && after.phase == before.phase,
              "a session ended outside the live phases clears all but the phase");
      }
    }
    return;
  }
  if (before.phase != "ChampSelect") {
    check(after == before, "a pickable list outside champion select changes nothing");
  } else {
    check(after.pickable_champion_ids.has_value() == (m.data != nullptr && m.data->is_array()),
          "a pickable list is known exactly when its data is an array");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  pravik::fuzz::Publication publication;
  cs::ChampSelectSnapshot working;
  // The task reads frames straight from their text: it must read each as the parsed frame.
  static ws::EventReader reader;
  ws::EventMessage read;
  for (std::string_view frame : pravik::fuzz::split_records(pravik::fuzz::as_text(data, size))) {
    auto message = pravik::json::parse_strict(frame);
    const auto scanned = reader.read(frame, read);
    check(scanned.has_value() == message.has_value(),
          "a frame read from its text is refused exactly when its parse is");
    if (!message) {
      check(!message.error().empty(), "an unreadable frame is reported with a reason");
      check(scanned.error() == message.error(), "a refused frame has the parse's reason");
      continue;
    }
    ws::EventMessage parsed;
    ws::read_event(*message, parsed);
    check(read == parsed, "a frame read from its text gives the parsed frame's message");
    const cs::ChampSelectSnapshot previous = working;
    const auto outcome = ws::apply_event(read, working);
    check_frame(read_message(*message), outcome, previous, working);
    pravik::fuzz::check_snapshot(working);
    publication.publish(previous, working);
  }
  return 0;
}
