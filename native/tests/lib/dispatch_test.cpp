/*
 * Sends commands through the dispatcher and compares their answers as text, first with the
 * program's real table and then with a small table defined here. A call parses its arguments from
 * JSON, hands over a responder tied to an Answer, and blocks until some thread has answered. The
 * fixture puts a state registry and a run time behind one context, so what a command can see
 * depends on what the test has registered so far, and several tests check the unregistered case
 * first. The handlers defined here echo, sleep or throw; what the throwing ones report is compared
 * with line constants declared just before them.
 */
#include "lib/dispatch.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "json/strict.hpp"
#include "lib/command_table.hpp"
#include "lib/log.hpp"
#include "lib/telemetry.hpp"
#include "net/runtime.hpp"

namespace bj = boost::json;
using pravik::CommandArgs;
using pravik::CommandContext;
using pravik::CommandEntry;
using pravik::CommandResult;

namespace {

// Collects the one answer of a call, from whichever thread gives it.
class Answer {
 public:
  // The callback holds a pointer to this object, so an Answer has to stay alive until its command
  // has answered.
  pravik::shell::Responder responder() {
    return pravik::shell::Responder([this](pravik::shell::CommandResult r) {
      std::lock_guard lock(mutex_);
      // Counting rather than setting a flag lets a test notice a command that answers twice; text_
      // then holds the later answer.
      ++count_;
      // A success is written as JSON, so a string result keeps its quotes, and a failure gets the
      // prefix "error: ". The two therefore cannot be confused in a comparison.
      text_ = r ? bj::serialize(*r) : "error: " + r.error();
      done_.notify_all();
    });
  }
  // The predicate covers a command that answered before the wait began, as a synchronous one does.
  // After ten seconds without an answer the text is still "<no answer>", so the comparison fails
  // instead of the test hanging.
  std::string wait() {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ > 0; });
    return text_;
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  int count_ = 0;
  std::string text_ = "<no answer>";
};

class Dispatch : public ::testing::Test {
 protected:
  pravik::shell::StateRegistry state;
  pravik::net::Runtime runtime;
  // Built from the two members above, so it has to be declared after them.
  CommandContext ctx{state, runtime};

  // Dispatches through the real table; "not found" is what the bridge answers for an unknown name.
  std::string call(std::string_view name, std::string_view args) {
    Answer a;
    auto r = a.responder();
    // False means that no command took the call and no answer will come, so waiting would only run
    // into the time limit.
    if (!pravik::dispatch_command(ctx, name, bj::parse(args).as_object(), r)) {
      return "not found: " + pravik::command_not_found(name);
    }
    return a.wait();
  }
};

}  // namespace

// The page's whole command surface by how each command runs: a command dropped from the table,
// added to it, given twice or moved to the other kind fails here.
TEST(CommandTable, HoldsTheThirtyFiveCommandsEachOfItsKind) {
  const std::map<std::string_view, std::string_view> expected = {
      {"lcu_is_connected", "sync"},
      {"lcu_get_champ_select_snapshot", "sync"},
      {"telemetry_set_enabled", "sync"},
      {"telemetry_set_install_id", "sync"},
      {"debug_set_channel", "sync"},
      {"lcu_get_platform_id", "task"},
      {"lcu_apply_rune_page", "task"},
      {"lcu_set_my_spells", "task"},
      {"lcu_hover_champion", "task"},
      {"lcu_get_current_summoner", "task"},
      {"lcu_get_summoner_by_riot_id", "task"},
      {"api_get_riot_account_by_riot_id", "task"},
      {"api_get_summoner_by_riot_id", "task"},
      {"api_find_summoner", "task"},
      {"api_get_ranked_entries_by_puuid", "task"},
      {"api_get_match_ids_by_puuid", "task"},
      {"api_get_match_by_id", "task"},
      {"api_get_matches_by_puuid", "task"},
      {"dd_get_asset", "task"},
      {"dd_get_version", "task"},
      {"dd_check_update", "task"},
      {"dd_clear_cache", "task"},
      {"dd_get_queues", "task"},
      {"dd_get_items", "task"},
      {"dd_get_summoner_spells", "task"},
      {"dd_get_runes", "task"},
      {"dd_get_rune_trees", "task"},
      {"dd_get_champion_abilities", "task"},
      {"lolalytics_get_tierlist", "task"},
      {"lolalytics_list_champions", "task"},
      {"lolalytics_get_champion", "task"},
      {"lolalytics_get_champion_build", "task"},
      {"lolalytics_get_champion_counters", "task"},
      {"lolalytics_get_opponent_build", "task"},
      {"lolalytics_get_champion_synergy", "task"},
  };
  // A map silently drops a repeated key, so this count catches a name listed twice in the
  // expectation itself.
  ASSERT_EQ(expected.size(), 35u);
  std::map<std::string_view, std::string_view> table;
  for (const CommandEntry& entry : pravik::command_table()) {
    // Exactly one handler: the dispatcher picks the kind by which one is set.
    EXPECT_NE(entry.sync == nullptr, entry.task == nullptr) << entry.name;
    // emplace reports false in second when the name is already there, and the first entry's kind
    // is kept.
    const bool first = table.emplace(entry.name, entry.sync != nullptr ? "sync" : "task").second;
    EXPECT_TRUE(first) << entry.name << " is in the table twice";
  }
  // This direction finds commands that are missing or have changed kind; the loop after it finds
  // those the page does not know.
  for (const auto& [name, runs] : expected) {
    const auto it = table.find(name);
    if (it == table.end()) {
      ADD_FAILURE() << name << " is missing from the table";
    } else {
      EXPECT_EQ(it->second, runs) << name;
    }
  }
  for (const auto& [name, runs] : table) {
    EXPECT_TRUE(expected.contains(name)) << name << " is not a command of the page";
  }
}

// Tries changed case, a trailing space, a bare prefix and the empty name, none of which may reach
// a command. The message repeats the name as given, which is why two spaces stand in the answers
// for "debug_set_channel " and "".
TEST_F(Dispatch, NamesMatchExactly) {
  struct Case {
    std::string_view name;
    std::string_view args;
    std::string_view answer;
  };
  // No state is registered in this test, and lcu_is_connected still answers false rather than an
  // error.
  const Case cases[] = {
      {"debug_set_channel", R"({"channel":"ui","enabled":true})", "null"},
      {"lcu_is_connected", R"({"any":"thing"})", "false"},
      {"LCU_IS_CONNECTED", "{}", "not found: Command LCU_IS_CONNECTED not found"},
      {"no_such_command", "{}", "not found: Command no_such_command not found"},
      {"DEBUG_SET_CHANNEL", "{}", "not found: Command DEBUG_SET_CHANNEL not found"},
      {"debug_set_channel ", "{}", "not found: Command debug_set_channel  not found"},
      {"debug_set", "{}", "not found: Command debug_set not found"},
      {"", "{}", "not found: Command  not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), c.answer) << c.name;
}

// The answers pin the whole message: the key and the command in backquotes, then the reason. An
// absent key and a null value give different reasons, "missing required key" against "invalid
// type: null".
TEST_F(Dispatch, ArgumentErrorsNameKeyCommandAndReason) {
  struct Case {
    std::string_view name;
    std::string_view args;
    std::string_view answer;
  };
  const Case cases[] = {
      {"telemetry_set_enabled", "{}",
       "error: invalid args `enabled` for command `telemetry_set_enabled`: command "
       "telemetry_set_enabled missing required key enabled"},
      {"telemetry_set_enabled", R"({"enabled":"yes"})",
       "error: invalid args `enabled` for command `telemetry_set_enabled`: invalid type: string "
       "\"yes\", expected a boolean"},
      {"telemetry_set_enabled", R"({"enabled":null})",
       "error: invalid args `enabled` for command `telemetry_set_enabled`: invalid type: null, "
       "expected a boolean"},
      {"telemetry_set_install_id", R"({"id":5})",
       "error: invalid args `id` for command `telemetry_set_install_id`: invalid type: integer "
       "`5`, "
       "expected a string"},
      // The first failing argument in declared order is the one named.
      {"debug_set_channel", R"({"enabled":1})",
       "error: invalid args `channel` for command `debug_set_channel`: command debug_set_channel "
       "missing required key channel"},
      {"debug_set_channel", R"({"channel":"lcu"})",
       "error: invalid args `enabled` for command `debug_set_channel`: command debug_set_channel "
       "missing required key enabled"},
      // Keys a command does not read are ignored.
      {"telemetry_set_enabled", R"({"enabled":true,"extra":[1,2]})", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), c.answer) << c.args;
}

TEST_F(Dispatch, ClientStatusAndSnapshotAnswerAtOnce) {
  // Compared as text, so the order of the keys matters as well as their values.
  const std::string idle =
      R"({"phase":"None","queueId":-1,"gameMode":"","localCellId":-1,"championId":0,)"
      R"("championPickIntent":0,"canHoverChampion":false,"pickLockedIn":false,)"
      R"("assignedPosition":"","spell1Id":0,"spell2Id":0,"enemyPicks":[],"allyPicks":[],)"
      R"("bannedChampionIds":[],"myTeamBans":[],"theirTeamBans":[],"unavailableChampionIds":[],)"
      R"("pickableChampionIds":null})";
  EXPECT_EQ(call("lcu_get_champ_select_snapshot", "{}"), idle);  // before any state exists
  auto lcu = std::make_shared<pravik::lcu::LcuState>();
  // The test keeps its own pointer to the object it registers, so the change made through lcu
  // below is what the command sees.
  ASSERT_TRUE(state.manage(lcu).has_value());
  ASSERT_TRUE(state.manage(std::make_shared<pravik::champ_select::ChampSelectState>()).has_value());
  EXPECT_EQ(call("lcu_is_connected", "{}"), "false");
  EXPECT_EQ(call("lcu_get_champ_select_snapshot", "{}"), idle);
  // Storing a connection is enough to turn the answer to true.
  lcu->set(pravik::lcu::LcuConnection{.port = 2999, .auth_token = "t"});
  EXPECT_EQ(call("lcu_is_connected", "{}"), "true");
}

// Arguments are checked before the connection: {"spell1Id":4} alone names the missing spell2Id,
// while the complete pair gets as far as "LCU not connected".
TEST_F(Dispatch, LeagueClientActionsTakeTheirArgumentsThenNeedAClient) {
  // The state is registered but holds no connection, which is what the last error in these cases
  // rests on.
  ASSERT_TRUE(state.manage(std::make_shared<pravik::lcu::LcuState>()).has_value());
  struct Case {
    std::string_view name;
    std::string_view args;
    std::string_view answer;
  };
  // The rune page is accepted as an object or as an array of its fields in order, so
  // ["PRAVIK",8100,8200,[8112]] passes the argument check.
  const Case cases[] = {
      {"lcu_set_my_spells", R"({"spell1Id":4})",
       "error: invalid args `spell2Id` for command `lcu_set_my_spells`: command lcu_set_my_spells "
       "missing required key spell2Id"},
      {"lcu_set_my_spells", R"({"spell1Id":4,"spell2Id":14})", "error: LCU not connected"},
      {"lcu_hover_champion", R"({"championId":"Ahri"})",
       "error: invalid args `championId` for command `lcu_hover_champion`: invalid type: string "
       "\"Ahri\", expected i32"},
      {"lcu_hover_champion", R"({"championId":61})", "error: LCU not connected"},
      {"lcu_apply_rune_page", R"({"args":{"name":"PRAVIK","primaryStyleId":8100,"subStyleId":1}})",
       "error: invalid args `args` for command `lcu_apply_rune_page`: missing field "
       "`selectedPerkIds`"},
      {"lcu_apply_rune_page", R"({"args":["PRAVIK",8100,8200,[8112]]})",
       "error: LCU not connected"},
      {"lcu_get_platform_id", R"({"extra":1})", "error: LCU not connected"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), c.answer) << c.name << c.args;
}

TEST_F(Dispatch, DebugChannelOnlyLcuIsKept) {
  // The flag is shared beyond this test, so it is set to a known value first; the last call below
  // leaves it off again.
  pravik::log::lcu_debug() = false;
  EXPECT_EQ(call("debug_set_channel", R"({"channel":"other","enabled":true})"), "null");
  EXPECT_FALSE(pravik::log::lcu_debug());
  EXPECT_EQ(call("debug_set_channel", R"({"channel":"lcu","enabled":true})"), "null");
  EXPECT_TRUE(pravik::log::lcu_debug());
  EXPECT_EQ(call("debug_set_channel", R"({"channel":"lcu","enabled":false})"), "null");
  EXPECT_FALSE(pravik::log::lcu_debug());
}

TEST_F(Dispatch, GameDataCommandsRunAsTasksOnTheRegisteredState) {
  // Has to run before the state is registered at the end of this test.
  EXPECT_EQ(call("dd_get_version", "{}"), "error: the game-data state is not registered");
  // The champion id is read first, and only a whole number in the 64-bit range is one.
  const std::string_view abilities[][2] = {
      {"{}",
       "error: invalid args `championId` for command `dd_get_champion_abilities`: command "
       "dd_get_champion_abilities missing required key championId"},
      {R"({"championId":"103"})",
       "error: invalid args `championId` for command `dd_get_champion_abilities`: invalid type: "
       "string \"103\", expected i64"},
      {R"({"championId":103.5})",
       "error: invalid args `championId` for command `dd_get_champion_abilities`: invalid type: "
       "floating point `103.5`, expected i64"},
      {R"({"championId":9223372036854775808})",
       "error: invalid args `championId` for command `dd_get_champion_abilities`: invalid value: "
       "integer `9223372036854775808`, expected i64"},
      {R"({"championId":-9223372036854775808})", "error: the game-data state is not registered"},
  };
  for (const auto& [args, answer] : abilities) {
    EXPECT_EQ(call("dd_get_champion_abilities", args), answer) << args;
  }
  // Checked just now: the version comes from memory, without a request.
  auto client = pravik::net::HttpClient::create();
  ASSERT_TRUE(client) << client.error();
  auto dragon = std::make_shared<pravik::DragonStateWrapper>("/nonexistent", "14.23.1", *client);
  // A check time of now makes the stored version count as fresh. With an old time the command
  // could go to the network.
  dragon->with_inner(
      [](pravik::DragonState& s) { s.version_check_time = std::chrono::steady_clock::now(); });
  ASSERT_TRUE(state.manage(dragon).has_value());
  // The quotes belong to the expected answer, since the string is serialized as JSON. The unknown
  // key is ignored.
  EXPECT_EQ(call("dd_get_version", R"({"ignored":1})"), R"("14.23.1")");
}

// A table of the test's own, for integer limits, optional arguments, tasks and crashes.
namespace {

// Returns its three arguments as an array, so a test can see what was read. An optional argument
// has two layers: the outer one holds a reading error, the inner one says whether a value was
// given.
CommandResult echo_ints(const CommandArgs& args, CommandContext&) {
  auto a = args.req<std::int32_t>("a");
  if (!a) return std::move(a).take_error();
  auto b = args.opt<std::int32_t>("b");
  if (!b) return std::move(b).take_error();
  auto c = args.opt<std::int64_t>("c");
  if (!c) return std::move(c).take_error();
  // A missing optional argument and one given as null both come out as null: {"a":1,"b":2} gives
  // [1,2,null].
  bj::array out{*a, *b ? bj::value(**b) : bj::value(nullptr), *c ? bj::value(**c) : bj::value()};
  return bj::value(std::move(out));
}

// A record argument, as the rune page apply takes one under "args".
struct PageArgs {
  std::string name;
  std::int32_t primary = 0;
  std::vector<std::int32_t> perks;
};
// Argument-dependent lookup on the tag finds this function, so it has to stay in the namespace of
// PageArgs. The order of the fields here is the order of the array form, and the text "struct
// PageArgs" appears in error messages.
constexpr auto json_record(pravik::json::tag<PageArgs>) {
  namespace json = pravik::json;
  return json::record("struct PageArgs", json::Form::object_or_array,
                      json::req("name", &PageArgs::name), json::req("primary", &PageArgs::primary),
                      json::req("perks", &PageArgs::perks));
}

// Reads the record and writes it back, so the answer shows which fields were understood.
CommandResult echo_record(const CommandArgs& args, CommandContext&) {
  auto page = args.req<PageArgs>("args");
  if (!page) return std::move(page).take_error();
  return pravik::json::to_value(*page);
}

// Counts from this line to the throw two lines further down. Anything inserted between them, even
// a comment, makes the constant wrong and fails the crash test.
constexpr int sync_throw_line = __LINE__ + 2;
CommandResult throws_sync(const CommandArgs&, CommandContext&) {
  throw std::runtime_error("sync boom");
}

// The throw is the standard library's; the location is the command's call into it.
constexpr int library_throw_line = __LINE__ + 3;
CommandResult throws_in_library(const CommandArgs&, CommandContext&) {
  const std::vector<int> none;
  return bj::value(none.at(1));
}

// The arguments are taken by value so that they live in the coroutine's own frame. The context is
// a reference and has to outlive the task.
boost::asio::awaitable<CommandResult> slow_task(CommandArgs args, CommandContext&) {
  auto ms = args.req<std::int32_t>("ms");
  if (!ms) co_return std::move(ms).take_error();
  co_await pravik::net::sleep_for(std::chrono::milliseconds(*ms));
  co_return bj::value(*ms);
}

// The throw comes after a suspension, so the exception leaves a resumed coroutine and not the
// dispatching call. The offset of three has to match the distance to the throw.
constexpr int task_throw_line = __LINE__ + 3;
boost::asio::awaitable<CommandResult> throws_task(CommandArgs, CommandContext&) {
  co_await pravik::net::sleep_for(std::chrono::milliseconds(1));
  throw std::logic_error("task boom");
}

// The second member is the synchronous handler and the third the task. A task therefore puts
// nullptr in the second place, and a synchronous entry leaves the third out.
constexpr CommandEntry test_table[] = {
    {"echo_ints", echo_ints},          {"echo_record", echo_record},
    {"throws_sync", throws_sync},      {"throws_in_library", throws_in_library},
    {"slow_task", nullptr, slow_task}, {"throws_task", nullptr, throws_task},
};

// Keeps a copy of the events it is given, under a mutex because capture can run on a different
// thread from the test that reads them.
class RecordingClient : public pravik::telemetry::AnalyticsClient {
 public:
  pravik::Result<void> capture(const pravik::telemetry::Event& e) override {
    std::lock_guard lock(mutex);
    events.push_back(e);
    return {};
  }
  std::mutex mutex;
  std::vector<pravik::telemetry::Event> events;
};

// Adds calls against test_table to the fixture, with or without waiting for the answer.
class OwnTable : public Dispatch {
 protected:
  // Returns without waiting, so a test can have several calls running at once. An empty string
  // means the call was dispatched and its answer will arrive in a, which has to outlive it.
  std::string call_own(std::string_view name, std::string_view args, Answer& a) {
    auto r = a.responder();
    if (!pravik::dispatch_command(ctx, test_table, name, bj::parse(args).as_object(), r)) {
      return "not found";
    }
    return "";
  }
  std::string call_own(std::string_view name, std::string_view args) {
    Answer a;
    // Only "not found" gives text here; no answer will follow in that case, so it is returned
    // without waiting.
    if (auto nf = call_own(name, args, a); !nf.empty()) return nf;
    return a.wait();
  }
};

}  // namespace

TEST_F(OwnTable, IntegerLimitsAndOptionalArguments) {
  struct Case {
    std::string_view args;
    std::string_view answer;
  };
  const Case cases[] = {
      {R"({"a":2147483647})", "[2147483647,null,null]"},
      {R"({"a":-2147483648,"b":null,"c":9223372036854775807})",
       "[-2147483648,null,9223372036854775807]"},
      {R"({"a":1,"b":2})", "[1,2,null]"},
      {R"({"a":2147483648})",
       "error: invalid args `a` for command `echo_ints`: invalid value: integer `2147483648`, "
       "expected i32"},
      {R"({"a":1.0})",
       "error: invalid args `a` for command `echo_ints`: invalid type: floating point `1.0`, "
       "expected i32"},
      {R"({"a":1,"b":"2"})",
       "error: invalid args `b` for command `echo_ints`: invalid type: string \"2\", expected i32"},
      {R"({"a":1,"c":1e2})",
       "error: invalid args `c` for command `echo_ints`: invalid type: floating point `100.0`, "
       "expected i64"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_own("echo_ints", c.args), c.answer) << c.args;
}

TEST_F(OwnTable, RecordArgumentsGiveTheReaderReasonWithoutAPosition) {
  struct Case {
    std::string_view args;
    std::string_view answer;
  };
  // Object keys may come in any order and the unknown "x" is skipped, yet the answer lists the
  // fields in declared order. {"primary":"x"} also lacks name and perks, but the wrong type is
  // reported first. In the array form a fourth element is an error, not something to ignore.
  const Case cases[] = {
      {R"({"args":{"perks":[1,2],"x":{},"primary":8100,"name":"PRAVIK"}})",
       R"({"name":"PRAVIK","primary":8100,"perks":[1,2]})"},
      {R"({"args":["PRAVIK",8100,[3]]})", R"({"name":"PRAVIK","primary":8100,"perks":[3]})"},
      {"{}",
       "error: invalid args `args` for command `echo_record`: command echo_record missing required "
       "key args"},
      {R"({"args":{"primary":"x"}})",
       "error: invalid args `args` for command `echo_record`: invalid type: string \"x\", "
       "expected i32"},
      {R"({"args":{"primary":1,"perks":[]}})",
       "error: invalid args `args` for command `echo_record`: missing field `name`"},
      {R"({"args":["PRAVIK",8100,[3],4]})",
       "error: invalid args `args` for command `echo_record`: invalid length 4, expected struct "
       "PageArgs with at most 3 elements"},
      {R"({"args":5})",
       "error: invalid args `args` for command `echo_record`: invalid type: integer `5`, expected "
       "struct PageArgs"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_own("echo_record", c.args), c.answer) << c.args;
}

TEST_F(OwnTable, TasksAnswerOnceEachInAnyOrder) {
  // Both tasks write into these objects, so the test waits for the two answers before it leaves
  // this scope.
  Answer slow, fast;
  // Started first with the much longer sleep, so that an answer from the second call shows tasks
  // do not queue behind one another.
  EXPECT_EQ(call_own("slow_task", R"({"ms":2000})", slow), "");
  EXPECT_EQ(call_own("slow_task", R"({"ms":1})", fast), "");
  EXPECT_EQ(fast.wait(), "1");
  EXPECT_EQ(slow.count(), 0);  // the later call answered first
  EXPECT_EQ(slow.wait(), "2000");
  EXPECT_EQ(call_own("slow_task", R"({"ms":"x"})"),
            "error: invalid args `ms` for command `slow_task`: invalid type: string \"x\", "
            "expected i32");
  // Gives a mistaken second answer a moment to arrive before the counts are checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(slow.count(), 1);
  EXPECT_EQ(fast.count(), 1);
}

// The telemetry slot is process-wide and set once; this is the only test that sets it.
TEST_F(OwnTable, ACrashingCommandStillAnswersAndIsReported) {
  // The test keeps a pointer of its own so that it can read the recorded events afterwards.
  auto client = std::make_shared<RecordingClient>();
  pravik::telemetry::install(pravik::telemetry::Telemetry::start(client));
  // Reports made without an install id are not sent, so this has to come before the crashing
  // calls.
  pravik::telemetry::set_install_id("install-1");

  EXPECT_EQ(call_own("throws_sync", "{}"), "error: command throws_sync failed: sync boom");
  // This is the wording of libstdc++ for an out-of-range vector::at, so the expectation holds for
  // that library only.
  EXPECT_EQ(call_own("throws_in_library", "{}"),
            "error: command throws_in_library failed: vector::_M_range_check: __n (which is 1) >= "
            "this->size() (which is 0)");
  EXPECT_EQ(call_own("throws_task", "{}"), "error: command throws_task failed: task boom");

  // Each placed where it was thrown, in the repository's terms, with the command's name; the
  // backtrace is the throw's, so it passes that line too.
  const struct {
    // The rows follow the order of the three calls above. As each call waited for its answer, the
    // events were recorded in that order too.
    std::string value;
    std::string command;
    int line;
  } expected[] = {
      {"sync boom", "throws_sync", sync_throw_line},
      {"vector::_M_range_check: __n (which is 1) >= this->size() (which is 0)", "throws_in_library",
       library_throw_line},
      {"task boom", "throws_task", task_throw_line},
  };
  const std::string file = __FILE__;
  // The reported places are relative to the repository, so the build has to give __FILE__ as a
  // relative path; otherwise the comparisons below would be meaningless.
  ASSERT_FALSE(file.starts_with("/"));

  std::lock_guard lock(client->mutex);
  // ASSERT guards the indexing in the loop below.
  ASSERT_EQ(client->events.size(), 3u);  // the crash path sends before it answers
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& e = client->events[i];
    const auto& want = expected[i];
    const std::string place = file + ":" + std::to_string(want.line);
    EXPECT_EQ(e.name, "$exception");
    EXPECT_EQ(e.distinct_id, "install-1");
    const auto& entry = e.properties.at("$exception_list").at(0);
    // A crash is filed under the type "panic" and as not handled; the command's name appears only
    // in the location.
    EXPECT_EQ(entry.at("type"), "panic");
    EXPECT_EQ(entry.at("value"), bj::value(bj::string_view(want.value)));
    EXPECT_EQ(entry.at("mechanism").at("handled"), false);
    // The column is written as 0, so the place ends in ":0" before the command's name.
    EXPECT_EQ(e.properties.at("location"),
              bj::value(bj::string_view(place + ":0 in command " + want.command)));
    const auto& trace = e.properties.at("backtrace").as_string();
    // The search is for file and line only, since the rest of a backtrace depends on the build.
    EXPECT_NE(std::string_view(trace).find(place), std::string::npos) << trace;
  }
}
