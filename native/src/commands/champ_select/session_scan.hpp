#pragma once
// The champion-select documents read straight from a strict scan (json/scan.hpp), without a value
// tree: what an event frame carries, read on every event. Each reader is a scan handler for one
// JSON value, whatever it holds, and gives what read_session or champion_ids gives for it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/champ_select/documents.hpp"

namespace pravik::champ_select {

// A reader of one value: hand it values until finished().
class ValueScan {
 public:
  bool finished() const { return started_ && depth_ == 0; }

 protected:
  void restart() {
    started_ = false;
    depth_ = 0;
  }
  // As a container is entered (not declined), as it ends, and as a scalar or a declined
  // container is taken whole.
  void opened() {
    started_ = true;
    ++depth_;
  }
  void closed() { --depth_; }
  void scalar() { started_ = true; }
  std::size_t depth() const { return depth_; }

 private:
  bool started_ = false;
  std::size_t depth_ = 0;
};

// A session document, written over `into` as read_session writes it.
class SessionScan final : public ValueScan {
 public:
  void start(SessionDocument& into);

  bool begin_object();
  void end_object();
  bool begin_array();
  void end_array();
  bool key(std::string_view key);
  void string(std::string_view text);
  void integer(std::int64_t value);
  void other_number();
  void boolean(bool value);
  void null();

  // What a value stands for, by where it is.
  enum class Slot : std::uint8_t;
  // What a container being read is.
  enum class Frame : std::uint8_t;

 private:
  Slot next_slot() const;
  bool enter(Frame frame);
  void end_container();

  SessionDocument* doc_ = nullptr;
  SessionMember* member_ = nullptr;  // the member being read
  SessionAction* action_ = nullptr;  // the action being read
  std::vector<Frame> frames_;
  Slot key_slot_{};  // in an object: the slot of the last key's value
};

// A list of champion ids, written over `into` as champion_ids gives it.
class ChampionIdsScan final : public ValueScan {
 public:
  void start(std::optional<std::vector<std::int32_t>>& into);

  bool begin_object();
  void end_object() {}
  bool begin_array();
  void end_array();
  bool key(std::string_view) { return false; }
  void string(std::string_view) { scalar(); }
  void integer(std::int64_t value);
  void other_number() { scalar(); }
  void boolean(bool) { scalar(); }
  void null() { scalar(); }

 private:
  std::optional<std::vector<std::int32_t>>* into_ = nullptr;
};

}  // namespace pravik::champ_select
