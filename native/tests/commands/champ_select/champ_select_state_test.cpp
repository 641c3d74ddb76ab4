// Publication of snapshots: only changes are stored and emitted, the event goes out with no lock
// held, and the snapshot command answers what was stored last.
#include "commands/champ_select/champ_select_state.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pravik::champ_select {
namespace {

using namespace std::chrono_literals;

// One call of the emitter as a test's lambda captured it. The payload is kept as serialized text
// so that it can be compared directly with what to_json_text gives for a snapshot.
struct Emitted {
  std::string name;
  std::string payload;
};

// Two enemy picks as {cell, champion, position}, in cell order. Repeated calls give equal values,
// so a test can publish one and compare the stored state with a fresh one.
ChampSelectSnapshot in_champ_select() {
  ChampSelectSnapshot s;
  s.phase = "ChampSelect";
  s.enemy_picks = {{5, 1, ""}, {6, 2, ""}};
  return s;
}

TEST(EmitIfChanged, EqualSnapshotsStoreAndEmitNothing) {
  ChampSelectState state;
  std::vector<Emitted> events;
  EmitEvent emit = [&](std::string name, boost::json::value v) {
    events.push_back({std::move(name), boost::json::serialize(v)});
  };
  const auto s = in_champ_select();
  // The state is still idle and differs from s, so this also shows that equality of the two
  // arguments alone decides: nothing is stored even though the state is out of step with the
  // current snapshot.
  emit_if_changed(emit, &state, s, s);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(state.get(), ChampSelectSnapshot{});
}

TEST(EmitIfChanged, ChangeIsStoredThenEmitted) {
  ChampSelectState state;
  std::vector<Emitted> events;
  EmitEvent emit = [&](std::string name, boost::json::value v) {
    events.push_back({std::move(name), boost::json::serialize(v)});
  };
  auto previous = in_champ_select();
  auto current = previous;
  std::swap(current.enemy_picks[0], current.enemy_picks[1]);  // only the order differs
  emit_if_changed(emit, &state, previous, current);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "champ-select:update");
  EXPECT_EQ(events[0].payload, to_json_text(current));
  EXPECT_EQ(state.get(), current);
  EXPECT_EQ(boost::json::serialize(lcu_get_champ_select_snapshot(&state)), to_json_text(current));
}

TEST(EmitIfChanged, ComparesWithTheCallersPreviousSnapshot) {
  ChampSelectState state;
  state.set(in_champ_select());
  int emitted = 0;
  EmitEvent emit = [&](std::string, boost::json::value) { ++emitted; };
  // Equal to the stored one but not to the caller's previous one: published.
  emit_if_changed(emit, &state, ChampSelectSnapshot{}, in_champ_select());
  EXPECT_EQ(emitted, 1);
}

TEST(EmitIfChanged, EmitsWithoutHoldingTheStateFromAnotherThread) {
  ChampSelectState state;
  // Atomic because the reader thread sets it while the publisher thread polls it inside the emit.
  // The plain read_during_emit is written by the publisher and read after its join, so it needs no
  // such care.
  std::atomic<bool> read_done = false;
  bool read_during_emit = false;
  std::thread reader;
  EmitEvent emit = [&](std::string, boost::json::value) {
    // A held lock would keep this reader waiting until the emit returns.
    reader = std::thread([&] {
      EXPECT_EQ(state.get(), in_champ_select());
      read_done = true;
    });
    // The wait is bounded so that a lock held across the emit makes the test fail instead of hang:
    // after five seconds the emit returns, the reader gets through and can still be joined.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!read_done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    read_during_emit = read_done;
  };
  std::thread publisher([&] { emit_if_changed(emit, &state, {}, in_champ_select()); });
  // The publisher must be joined first, since its emit is what assigns reader. Joining reader
  // before that would race with the assignment, or throw because no thread is attached yet.
  publisher.join();
  reader.join();
  EXPECT_TRUE(read_during_emit);
}

TEST(EmitIfChanged, MissingStateOrFailingEmitIsTolerated) {
  int emitted = 0;
  // Without a state there is nowhere to store the change, yet the event still goes out.
  emit_if_changed([&](std::string, boost::json::value) { ++emitted; }, nullptr, {},
                  in_champ_select());
  EXPECT_EQ(emitted, 1);

  ChampSelectState state;
  // The exception must not leave emit_if_changed, or the test would end here. The snapshot is
  // found in the state afterwards, so a page that cannot be reached does not cost the stored
  // value.
  emit_if_changed([](std::string, boost::json::value) { throw std::runtime_error("no page"); },
                  &state, {}, in_champ_select());
  EXPECT_EQ(state.get(), in_champ_select());
  // An empty std::function throws when called, so this covers an emitter that was never set. The
  // change back to idle is stored all the same.
  emit_if_changed(EmitEvent{}, &state, in_champ_select(), {});
  EXPECT_EQ(state.get(), ChampSelectSnapshot{});
}

TEST(SnapshotState, IdleAtStartAndAfterReset) {
  ChampSelectState state;
  const std::string idle = to_json_text(ChampSelectSnapshot{});
  EXPECT_EQ(boost::json::serialize(lcu_get_champ_select_snapshot(&state)), idle);
  // A null state is answered with the idle snapshot, the same text as a fresh state gives.
  EXPECT_EQ(boost::json::serialize(lcu_get_champ_select_snapshot(nullptr)), idle);

  state.set(in_champ_select());
  reset_champ_select_state(&state);
  reset_champ_select_state(nullptr);
  EXPECT_EQ(boost::json::serialize(lcu_get_champ_select_snapshot(&state)), idle);
}

}  // namespace
}  // namespace pravik::champ_select
