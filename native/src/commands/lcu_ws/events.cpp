/*
 * Turns one WebSocket frame into an EventMessage and applies that message to the working snapshot.
 * Two readers fill the same structure: read_event walks a parsed value, while EventReader drives
 * FrameScan with the scanner's callbacks, and FrameScan hands a session's or pickable event's data
 * on to its own reader. The two have to agree, because apply_event takes the result of either. Its
 * EventOutcome tells the caller whether to read the champion-select documents again or to report a
 * problem.
 */
#include "commands/lcu_ws/events.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <type_traits>

#include "commands/champ_select/documents.hpp"
#include "commands/champ_select/session_scan.hpp"
#include "commands/lcu/endpoints.hpp"
#include "json/scan_impl.hpp"
#include "net/header_text.hpp"

namespace pravik::lcu_ws {

namespace bj = boost::json;
namespace ep = lcu::endpoints;

std::string authorization_value(std::string_view auth_token) {
  return net::basic_authorization("riot", auth_token);
}

// The array is static, so the returned reference stays valid. A name added here also needs a case
// in name_of, or its messages read as Name::none and change nothing.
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

using Name = EventMessage::Name;
using Data = EventMessage::Data;

// Boost.JSON's parser stores 8 as int64 and uses uint64 only beyond the int64 range, so the second
// test serves values built in code. A double 8.0 or the string "8" does not match.
bool is_integer_eight(const bj::value& v) {
  return (v.is_int64() && v.get_int64() == 8) || (v.is_uint64() && v.get_uint64() == 8);
}

Name name_of(std::string_view name) {
  if (name == ep::gameflow_phase_event) return Name::phase;
  if (name == ep::champ_select_session_event) return Name::session;
  if (name == ep::pickable_champion_ids_event) return Name::pickable;
  return Name::none;
}

// The values of one frame: the message's first three elements, and the data member of the third
// handed to the reader of the named event's data. Fills the message as read_event does.
class FrameScan {
 private:
  enum class Place { other, element, data, read };
  enum class Reading { none, session, ids };

  // The data's values go to its reader until it has its value whole.
  template <class R, class F>
  auto to_reader(R& reader, F& event) {
    // A void callback has no result to carry past the finished() check, so it takes its own
    // branch. The other branch keeps the reader's answer, which the scanner needs, until reading_
    // is updated.
    if constexpr (std::is_void_v<decltype(event(reader))>) {
      event(reader);
      if (reader.finished()) reading_ = Reading::none;
    } else {
      const auto wanted = event(reader);
      if (reader.finished()) reading_ = Reading::none;
      return wanted;
    }
  }
  template <class F>
  auto forward(F&& event) {
    // Call this only while reading_ is set: with Reading::none the event would fall through to the
    // ids reader.
    if (reading_ == Reading::session) return to_reader(session_, event);
    return to_reader(ids_, event);
  }

  template <class F>
  void scalar(Data kind, F&& event) {
    // starts() counts elements and may set reading_, so it must run once per value and not at all
    // while a reader is taking the data.
    if (reading_ != Reading::none || starts(kind) == Place::read) forward(event);
  }

  // Where a value starts: an element of the message, the data of an event message (kept here, or
  // handed to its reader), or anywhere else. Only the message's elements and the payload's "data"
  // member reach here: every other value is declined.
  Place starts(Data kind) {
    // In [8, name, {"data": 1}] the three elements start at depth 1; the inner 1 starts at depth 2
    // and is recognised by data_next_ instead.
    if (depth_ == 1 && root_array_) {
      ++elements_;
      return Place::element;
    }
    if (!data_next_) return Place::other;
    data_next_ = false;
    // Type and name are the first two elements, so both are settled before the payload's data
    // arrives.
    if (!m_->is_event) return Place::other;
    m_->data = kind;
    switch (m_->name) {
      case Name::session:
        // A null session does not start the reader, so the session stays cleared, as in
        // read_event, and apply_event acts on Data::null. Pickable ids have no such exception:
        // their reader gets the null too.
        if (kind == Data::null) return Place::data;
        session_.start(m_->session);
        reading_ = Reading::session;
        return Place::read;
      case Name::pickable:
        ids_.start(m_->champion_ids);
        reading_ = Reading::ids;
        return Place::read;
      case Name::phase:
      case Name::none:
        return Place::data;
    }
    return Place::data;
  }

 public:
  // The message must outlive the scan, since m_ points at it. reading_ has to be reset because a
  // frame that failed midway may have left it set; session_ and ids_ are started later, when their
  // data comes.
  void start(EventMessage& into) {
    into.clear();
    m_ = &into;
    depth_ = 0;
    root_array_ = false;
    elements_ = 0;
    in_payload_ = false;
    data_next_ = false;
    reading_ = Reading::none;
  }

  bool begin_object() {
    const auto event = [](auto& h) { return h.begin_object(); };
    if (reading_ != Reading::none) return forward(event);
    const Place place = starts(Data::other);
    // starts() has just set reading_, so this opening brace is the first event the reader gets.
    // depth_ stays as it is, because the matching end_object goes to the reader as well.
    if (place == Place::read) return forward(event);
    if (place != Place::element || elements_ != 3) return false;
    in_payload_ = true;  // the message's third element: only its data is read
    ++depth_;
    return true;
  }
  void end_object() {
    if (reading_ != Reading::none) {
      forward([](auto& h) { h.end_object(); });
      return;
    }
    --depth_;
    // The payload is the one object entered without a reader, so closing an object here means
    // leaving the payload.
    in_payload_ = false;
  }
  bool begin_array() {
    const auto event = [](auto& h) { return h.begin_array(); };
    if (reading_ != Reading::none) return forward(event);
    if (depth_ == 0) {
      root_array_ = true;
      ++depth_;
      return true;
    }
    if (starts(Data::other) == Place::read) return forward(event);
    return false;  // nothing else of a message is read
  }
  void end_array() {
    if (reading_ != Reading::none) {
      forward([](auto& h) { h.end_array(); });
      return;
    }
    --depth_;
  }
  bool key(std::string_view key) {
    if (reading_ != Reading::none) return forward([&](auto& h) { return h.key(key); });
    // Set afresh at each key, so a key other than "data" has its value declined.
    data_next_ = in_payload_ && key == "data";
    return data_next_;
  }
  void string(std::string_view text) {
    const auto event = [&](auto& h) { h.string(text); };
    if (reading_ != Reading::none) {
      forward(event);
      return;
    }
    switch (starts(Data::text)) {
      case Place::element:
        // Element 1 has already decided is_event: in [5, name] the name is not looked up, just as
        // read_event returns before reaching it.
        if (elements_ == 2 && m_->is_event) m_->name = name_of(text);
        break;
      case Place::data:
        if (m_->name == Name::phase) m_->text.assign(text);
        break;
      case Place::read:
        forward(event);
        break;
      case Place::other:
        break;
    }
  }
  void integer(std::int64_t value) {
    const auto event = [&](auto& h) { h.integer(value); };
    if (reading_ != Reading::none) {
      forward(event);
      return;
    }
    // The place is kept in a variable because both tests need it and a second call to starts()
    // would count the element twice.
    const Place place = starts(Data::other);
    if (place == Place::read) forward(event);
    if (place == Place::element && elements_ == 1 && value == 8) m_->is_event = true;
  }
  void other_number() {
    scalar(Data::other, [](auto& h) { h.other_number(); });
  }
  void boolean(bool value) {
    scalar(Data::other, [&](auto& h) { h.boolean(value); });
  }
  void null() {
    scalar(Data::null, [](auto& h) { h.null(); });
  }

 private:
  EventMessage* m_ = nullptr;
  std::size_t depth_ = 0;
  bool root_array_ = false;
  std::size_t elements_ = 0;         // elements of the message begun so far
  bool in_payload_ = false;          // inside the message's third element, an object
  bool data_next_ = false;           // the payload's key "data" came last
  Reading reading_ = Reading::none;  // who takes the data's values
  champ_select::SessionScan session_;
  champ_select::ChampionIdsScan ids_;
};

// Both flags are taken before the phase is overwritten, since the rules look at the transition.
// "Lobby" to "ChampSelect" asks for hydration, a repeated "ChampSelect" does not; "ChampSelect" to
// "InProgress" keeps the data, "InProgress" to "Lobby" clears it.
EventOutcome apply_phase(const EventMessage& m, champ_select::ChampSelectSnapshot& working) {
  if (m.data != Data::text) return {.problem = std::string(phase_without_string)};
  const bool was_champ_select = working.phase == "ChampSelect";
  const bool was_live = is_live_phase(working.phase);
  working.phase.assign(m.text);
  if (working.phase == "ChampSelect" && !was_champ_select) return {.hydrate = true};
  if (!is_live_phase(working.phase) && was_live) working.clear_champ_select();
  return {};
}

}  // namespace

void EventMessage::clear() {
  is_event = false;
  name = Name::none;
  data = Data::missing;
  text.clear();
  session.clear();
  champion_ids.reset();
}

// Each early return leaves the remaining fields cleared: [8, name] gives an event with
// Data::missing, while a payload of {"data": null} gives Data::null. Elements after the third are
// ignored.
void read_event(const bj::value& message, EventMessage& into) {
  into.clear();
  const auto* array = message.if_array();
  if (array == nullptr || array->empty() || !is_integer_eight((*array)[0])) return;
  into.is_event = true;
  if (array->size() > 1 && (*array)[1].is_string()) into.name = name_of((*array)[1].get_string());
  const bj::value* data = nullptr;
  if (array->size() > 2) {
    if (const auto* payload = (*array)[2].if_object()) data = payload->if_contains("data");
  }
  if (data == nullptr) return;
  into.data = data->is_null() ? Data::null : data->is_string() ? Data::text : Data::other;
  switch (into.name) {
    case Name::phase:
      if (data->is_string()) into.text.assign(data->get_string());
      break;
    case Name::session:
      if (!data->is_null()) champ_select::read_session(*data, into.session);
      break;
    case Name::pickable:
      into.champion_ids = champ_select::champion_ids(*data);
      break;
    case Name::none:
      break;
  }
}

struct EventReader::Impl {
  json::Scanner scanner;
  FrameScan frame;
};

EventReader::EventReader() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete: unique_ptr cannot delete a type that the header only
// declares.
EventReader::~EventReader() = default;

Result<void> EventReader::read(std::string_view frame, EventMessage& into) {
  impl_->frame.start(into);
  auto scanned = impl_->scanner.scan(frame, impl_->frame);
  // The scan fills the message as it goes, so a frame that turns out malformed near its end would
  // otherwise leave a half-read event behind.
  if (!scanned) into.clear();
  return scanned;
}

EventOutcome apply_event(const EventMessage& m, champ_select::ChampSelectSnapshot& working) {
  if (!m.is_event) return {};
  switch (m.name) {
    case Name::phase:
      return apply_phase(m, working);
    case Name::session:
      if (m.data == Data::null) {
        // A null session clears the selection only outside the live phases; during "InProgress",
        // for instance, it changes nothing.
        if (!is_live_phase(working.phase)) working.clear_champ_select();
      } else if (m.data != Data::missing) {
        champ_select::apply_session(m.session, working);
      }
      return {};
    case Name::pickable:
      if (working.phase != "ChampSelect") return {};
      // Replaces the earlier ids outright, also when the message carries none.
      working.pickable_champion_ids = m.champion_ids;
      working.retain_local_availability();
      return {};
    case Name::none:
      return {};
  }
  return {};
}

EventOutcome apply_event(const bj::value& message, champ_select::ChampSelectSnapshot& working) {
  EventMessage m;
  read_event(message, m);
  return apply_event(m, working);
}

}  // namespace pravik::lcu_ws
