/*
 * Fills a SessionDocument, or a list of champion ids, from scan callbacks as the JSON goes by. For
 * a session, a stack of frames records the open containers and key_slot_ what the last key stands
 * for; next_slot combines the two to tell what an arriving value means, and the callback stores it
 * or lets it go. start() has to come first, because it sets the target and resets the state.
 * Containers that no rule reads are declined by returning false and never reach the stack.
 */
#include "commands/champ_select/session_scan.hpp"

#include "commands/champ_select/snapshot.hpp"

namespace pravik::champ_select {

enum class SessionScan::Slot : std::uint8_t {
  none,  // nothing reads it
  document,
  is_spectating,
  local_cell,
  allow_duplicates,
  my_team,
  their_team,
  actions,
  bans,
  member,  // an element of a team
  cell,
  champion,
  pick_intent,
  position,
  spell1,
  spell2,
  group,   // an element of "actions"
  action,  // an element of a group
  action_id,
  actor,
  type,
  completed,
  in_progress,
  ally,
  action_champion,
  my_bans,
  their_bans,
  ban_id,  // an element of a ban list
};

// Only containers that are entered are pushed as frames. `skip` is just an argument to enter() and
// never lies on the stack.
enum class SessionScan::Frame : std::uint8_t {
  skip,  // a value no rule looks into
  document,
  my_team,
  their_team,
  member,
  groups,
  group,
  action,
  bans,
  my_bans,
  their_bans,
};

namespace {

using Slot = SessionScan::Slot;

// The keys each object is read for, by length first: every member of a document goes past here.
Slot document_slot(std::string_view key) {
  switch (key.size()) {
    case 4:
      return key == "bans" ? Slot::bans : Slot::none;
    case 6:
      return key == "myTeam" ? Slot::my_team : Slot::none;
    case 7:
      return key == "actions" ? Slot::actions : Slot::none;
    case 9:
      return key == "theirTeam" ? Slot::their_team : Slot::none;
    case 12:
      return key == "isSpectating" ? Slot::is_spectating : Slot::none;
    case 17:
      return key == "localPlayerCellId" ? Slot::local_cell : Slot::none;
    case 19:
      return key == "allowDuplicatePicks" ? Slot::allow_duplicates : Slot::none;
    default:
      return Slot::none;
  }
}

Slot member_slot(std::string_view key) {
  switch (key.size()) {
    case 6:
      return key == "cellId" ? Slot::cell : Slot::none;
    case 8:
      return key == "spell1Id" ? Slot::spell1 : key == "spell2Id" ? Slot::spell2 : Slot::none;
    case 10:
      return key == "championId" ? Slot::champion : Slot::none;
    case 16:
      return key == "assignedPosition" ? Slot::position : Slot::none;
    case 18:
      return key == "championPickIntent" ? Slot::pick_intent : Slot::none;
    default:
      return Slot::none;
  }
}

Slot action_slot(std::string_view key) {
  switch (key.size()) {
    case 2:
      return key == "id" ? Slot::action_id : Slot::none;
    case 4:
      return key == "type" ? Slot::type : Slot::none;
    case 9:
      return key == "completed" ? Slot::completed : Slot::none;
    case 10:
      // The same key in a team member has a slot of its own, so integer() can tell the two
      // champions apart without looking at the frame.
      return key == "championId" ? Slot::action_champion : Slot::none;
    case 11:
      return key == "actorCellId" ? Slot::actor : Slot::none;
    case 12:
      return key == "isInProgress"   ? Slot::in_progress
             : key == "isAllyAction" ? Slot::ally
                                     : Slot::none;
    default:
      return Slot::none;
  }
}

Slot ban_slot(std::string_view key) {
  if (key == "myTeamBans") return Slot::my_bans;
  if (key == "theirTeamBans") return Slot::their_bans;
  return Slot::none;
}

}  // namespace

void SessionScan::start(SessionDocument& into) {
  restart();
  into.clear();
  doc_ = &into;
  member_ = nullptr;
  action_ = nullptr;
  frames_.clear();
  key_slot_ = Slot::none;
}

// In an array the frame alone decides, since all elements mean the same; in an object the last key
// decides.
SessionScan::Slot SessionScan::next_slot() const {
  if (frames_.empty()) return depth() == 0 ? Slot::document : Slot::none;
  switch (frames_.back()) {
    case Frame::my_team:
    case Frame::their_team:
      return Slot::member;
    case Frame::groups:
      return Slot::group;
    case Frame::group:
      return Slot::action;
    case Frame::my_bans:
    case Frame::their_bans:
      return Slot::ban_id;
    case Frame::document:
    case Frame::member:
    case Frame::action:
    case Frame::bans:
      return key_slot_;
    case Frame::skip:
      return Slot::none;
  }
  return Slot::none;
}

bool SessionScan::enter(Frame frame) {
  if (frame == Frame::skip) {
    // Marks the value as started without raising the depth. A document that is, say, an array
    // where an object is expected is thereby finished at once and leaves the target cleared.
    scalar();  // no rule looks into it: taken whole
    return false;
  }
  // The depth and the frame stack grow together here and shrink together in end_container;
  // changing one without the other would upset finished().
  opened();
  frames_.push_back(frame);
  return true;
}

bool SessionScan::begin_object() {
  const Slot slot = next_slot();
  // The slot is taken before this reset, because next_slot reads key_slot_ whenever the open frame
  // is an object.
  key_slot_ = Slot::none;
  switch (slot) {
    case Slot::document:
      return enter(Frame::document);
    case Slot::member: {
      auto& team = frames_.back() == Frame::my_team ? doc_->my_team : doc_->their_team;
      // The pointer would dangle if the team grew, but the next member can only be added after
      // this one has ended. The same holds for action_ below.
      member_ = &team.emplace_back();
      return enter(Frame::member);
    }
    case Slot::action:
      action_ = &doc_->actions.emplace_back();
      return enter(Frame::action);
    case Slot::bans:
      return enter(Frame::bans);
    default:
      return enter(Frame::skip);
  }
}

bool SessionScan::begin_array() {
  switch (next_slot()) {
    case Slot::my_team:
      // Set as the array opens, so an empty team counts as present, as in read_team.
      doc_->has_my_team = true;
      return enter(Frame::my_team);
    case Slot::their_team:
      doc_->has_their_team = true;
      return enter(Frame::their_team);
    case Slot::actions:
      return enter(Frame::groups);
    case Slot::group:
      return enter(Frame::group);
    case Slot::my_bans:
      return enter(Frame::my_bans);
    case Slot::their_bans:
      return enter(Frame::their_bans);
    default:
      return enter(Frame::skip);
  }
}

void SessionScan::end_container() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  closed();
  // The ids were added in document order with repeats; the list can be put in order only now that
  // it is complete.
  if (frame == Frame::my_bans) sort_unique(doc_->my_team_bans);
  if (frame == Frame::their_bans) sort_unique(doc_->their_team_bans);
}

void SessionScan::end_object() {
  end_container();
}

void SessionScan::end_array() {
  end_container();
}

bool SessionScan::key(std::string_view key) {
  switch (frames_.back()) {
    case Frame::document:
      key_slot_ = document_slot(key);
      break;
    case Frame::member:
      key_slot_ = member_slot(key);
      break;
    case Frame::action:
      key_slot_ = action_slot(key);
      break;
    case Frame::bans:
      key_slot_ = ban_slot(key);
      break;
    default:
      key_slot_ = Slot::none;
      break;
  }
  // After a false the slot is none, so a value handed over regardless is dropped.
  return key_slot_ != Slot::none;
}

void SessionScan::string(std::string_view text) {
  const Slot slot = next_slot();
  scalar();
  if (slot == Slot::position) {
    // Copies the text, so the view needs to last only for this call.
    member_->assigned_position.emplace(text);
  } else if (slot == Slot::type) {
    action_->type = text == "pick"  ? ActionType::pick
                    : text == "ban" ? ActionType::ban
                                    : ActionType::other;
  }
}

void SessionScan::integer(std::int64_t value) {
  const Slot slot = next_slot();
  scalar();
  // An integer in a place that wants text or a boolean falls to the default, and the field stays
  // as start() left it.
  switch (slot) {
    case Slot::local_cell:
      doc_->local_player_cell_id = value;
      break;
    case Slot::cell:
      member_->cell_id = value;
      break;
    case Slot::champion:
      member_->champion_id = value;
      break;
    case Slot::pick_intent:
      member_->champion_pick_intent = value;
      break;
    case Slot::spell1:
      member_->spell1_id = value;
      break;
    case Slot::spell2:
      member_->spell2_id = value;
      break;
    case Slot::action_id:
      action_->id = value;
      break;
    case Slot::actor:
      action_->actor_cell_id = value;
      break;
    case Slot::action_champion:
      action_->champion_id = value;
      break;
    case Slot::ban_id:
      // Out-of-range ids are dropped before the cast, by the same test that fill_champion_ids
      // uses.
      if (is_champion_id(value)) {
        (frames_.back() == Frame::my_bans ? doc_->my_team_bans : doc_->their_team_bans)
            .push_back(static_cast<std::int32_t>(value));
      }
      break;
    default:
      break;
  }
}

// Stores nothing, so a field given such a number reads the same as a missing one.
void SessionScan::other_number() {
  scalar();
}

void SessionScan::boolean(bool value) {
  const Slot slot = next_slot();
  scalar();
  switch (slot) {
    case Slot::is_spectating:
      doc_->is_spectating = value;
      break;
    case Slot::allow_duplicates:
      doc_->allow_duplicate_picks = value;
      break;
    case Slot::completed:
      // A false is stored too and differs from absent: local_pick takes it as an open action but
      // passes over an action without the value.
      action_->completed = value;
      break;
    case Slot::in_progress:
      action_->is_in_progress = value;
      break;
    case Slot::ally:
      action_->is_ally_action = value;
      break;
    default:
      break;
  }
}

void SessionScan::null() {
  scalar();
}

void ChampionIdsScan::start(std::optional<std::vector<std::int32_t>>& into) {
  restart();
  // The result stays none unless an array opens, so each other kind of value needs no handling of
  // its own.
  into.reset();
  into_ = &into;
}

bool ChampionIdsScan::begin_object() {
  scalar();  // not a list, or an element that is no id
  return false;
}

bool ChampionIdsScan::begin_array() {
  // A nested array is declined and its content ignored: [1,[2],3] gives 1 and 3.
  if (depth() > 0) return false;  // an element that is no id
  // Creating the list before any element arrives makes an empty array an empty list, not none.
  into_->emplace();
  opened();
  return true;
}

void ChampionIdsScan::end_array() {
  closed();
  sort_unique(**into_);
}

void ChampionIdsScan::integer(std::int64_t value) {
  // Depth 1 means directly inside the list. A lone integer arrives at depth 0, where there is no
  // list yet to add to.
  if (depth() == 1 && is_champion_id(value)) {
    (*into_)->push_back(static_cast<std::int32_t>(value));
  }
  scalar();
}

}  // namespace pravik::champ_select
