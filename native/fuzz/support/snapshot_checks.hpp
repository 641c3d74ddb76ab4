#pragma once
// What the champion-select targets check of every snapshot and of its publication.
#include <boost/json/value.hpp>

#include <cstddef>
#include <string>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/champ_select/snapshot.hpp"

namespace pravik::fuzz {

// What holds of a snapshot whatever documents built it: lists ascending without repeats, ids
// above zero, every team's ban among the bans and every ban unavailable, picks ordered by cell,
// the local player's champion and intent pickable once a pickable list is known, never both
// hovering and locked in.
void check_snapshot(const champ_select::ChampSelectSnapshot& snapshot);

// The JSON form: one object of the eighteen keys in their order with values of their types,
// which reads back as the same snapshot.
void check_snapshot_json(const boost::json::value& json,
                         const champ_select::ChampSelectSnapshot& snapshot);

// Publishes through emit_if_changed into a state of its own, and checks that a snapshot is
// stored and emitted exactly when it differs from the previous one, in its JSON form.
class Publication {
 public:
  void publish(const champ_select::ChampSelectSnapshot& previous,
               const champ_select::ChampSelectSnapshot& current);
  std::size_t emitted() const { return emitted_; }

 private:
  champ_select::ChampSelectState state_;
  std::size_t emitted_ = 0;
};

}  // namespace pravik::fuzz
