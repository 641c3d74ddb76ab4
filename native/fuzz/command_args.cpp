// The page's command calls: the bridge message parsed as the shell parses it, then the command
// table's dispatcher, walking every registered command. Every shared state is registered, but no
// League Client is known, the lookup and statistics settings are unset and the game-data state is
// absent, so each command body ends before any request: what runs is the argument reading.
//
// Input: the first byte picks a command of the table (modulo its length); the rest is the
// arguments object of the call {"cmd": <name>, "args": <rest>}. A first byte 0xff takes the rest
// as the whole bridge message.
//
// Properties: each command takes the arguments of its line below in their order, so the answer is
// the invalid-args text of the first one that is missing or does not read as its type, and any
// other answer when all of them read; every call is answered exactly once; a name outside the
// table is not dispatched; a bridge message parses only as an object with a text "cmd" and an
// object, null or nothing under "args", and one that is not JSON is refused with the reader's
// reason.
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/dragon/asset_request.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "commands/lolalytics_scraper/api_key.hpp"
#include "commands/lolalytics_scraper/commands.hpp"
#include "commands/perks/perk_records.hpp"
#include "commands/riot/proxy_config.hpp"
#include "json/strict.hpp"
#include "lib/command_table.hpp"
#include "lib/dispatch.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"
#include "shell/command_router.hpp"
#include "shell/state_registry.hpp"
#include "support/check.hpp"

namespace {

namespace bj = boost::json;
namespace json = pravik::json;
using pravik::fuzz::check;

// ---- the arguments each command takes, in order

using Reason = std::optional<std::string> (*)(const bj::value&);

template <class T>
std::optional<std::string> reason_for(const bj::value& v) {
  auto r = json::read<T>(v);
  if (r) return std::nullopt;
  return r.error();
}

struct Arg {
  std::string_view key;
  bool required;
  Reason reason;
};

template <class T>
Arg req(std::string_view key) {
  return {key, true, reason_for<T>};
}
template <class T>
Arg opt(std::string_view key) {
  return {key, false, reason_for<T>};
}

using Text = std::string;
using I32 = std::int32_t;
using I64 = std::int64_t;

const std::map<std::string_view, std::vector<Arg>>& arguments() {
  static const std::map<std::string_view, std::vector<Arg>> table = {
      {"lcu_is_connected", {}},
      {"lcu_get_champ_select_snapshot", {}},
      {"telemetry_set_enabled", {req<bool>("enabled")}},
      {"telemetry_set_install_id", {req<Text>("id")}},
      {"debug_set_channel", {req<Text>("channel"), req<bool>("enabled")}},
      {"lcu_get_platform_id", {}},
      {"lcu_apply_rune_page", {req<pravik::perks::ApplyRunePageArgs>("args")}},
      {"lcu_set_my_spells", {req<I32>("spell1Id"), req<I32>("spell2Id")}},
      {"lcu_hover_champion", {req<I32>("championId")}},
      {"lcu_get_current_summoner", {}},
      {"lcu_get_summoner_by_riot_id", {req<Text>("gameName"), req<Text>("tagLine")}},
      {"api_get_riot_account_by_riot_id", {req<Text>("gameName"), req<Text>("tagLine")}},
      {"api_get_summoner_by_riot_id",
       {req<Text>("region"), req<Text>("gameName"), req<Text>("tagLine")}},
      {"api_find_summoner", {req<Text>("gameName"), req<Text>("tagLine")}},
      {"api_get_ranked_entries_by_puuid", {req<Text>("region"), req<Text>("puuid")}},
      {"api_get_match_ids_by_puuid",
       {req<Text>("region"), req<Text>("puuid"), req<I32>("start"), req<I32>("count")}},
      {"api_get_match_by_id", {req<Text>("region"), req<Text>("matchId")}},
      {"api_get_matches_by_puuid",
       {req<Text>("region"), req<Text>("puuid"), req<I32>("start"), req<I32>("count"),
        opt<I32>("queue")}},
      {"dd_get_version", {}},
      {"dd_check_update", {}},
      {"dd_clear_cache", {}},
      {"dd_get_queues", {}},
      {"dd_get_items", {}},
      {"dd_get_summoner_spells", {}},
      {"dd_get_runes", {}},
      {"dd_get_rune_trees", {}},
      {"dd_get_champion_abilities", {req<I64>("championId")}},
      {"dd_get_asset", {req<pravik::dragon::AssetRequest>("asset")}},
      {"lolalytics_get_tierlist", {opt<Text>("tier"), opt<Text>("region"), opt<Text>("lane")}},
      {"lolalytics_list_champions", {}},
      {"lolalytics_get_champion",
       {req<Text>("slug"), opt<Text>("queue"), opt<Text>("tier"), opt<Text>("region"),
        opt<Text>("lane")}},
      {"lolalytics_get_champion_build",
       {req<Text>("slug"), opt<Text>("tier"), opt<Text>("region"), opt<Text>("lane")}},
      {"lolalytics_get_champion_counters",
       {req<Text>("slug"), opt<Text>("tier"), opt<Text>("region"), opt<Text>("lane")}},
      {"lolalytics_get_opponent_build", {req<pravik::lolalytics::OpponentBuildRequest>("request")}},
      {"lolalytics_get_champion_synergy",
       {req<pravik::lolalytics::ChampionSynergyRequest>("request")}},
  };
  return table;
}

// The answer the arguments call for: the first one's refusal, or none when all of them read.
std::optional<std::string> argument_refusal(std::string_view command, const bj::object& args) {
  const auto line = arguments().find(command);
  check(line != arguments().end(), "every command of the table has its arguments listed here",
        [&] { return command; });
  for (const Arg& arg : line->second) {
    const std::string prefix =
        "invalid args `" + std::string(arg.key) + "` for command `" + std::string(command) + "`: ";
    const bj::value* v = args.if_contains(arg.key);
    if (v == nullptr) {
      if (!arg.required) continue;
      return prefix + "command " + std::string(command) + " missing required key " +
             std::string(arg.key);
    }
    if (!arg.required && v->is_null()) continue;
    if (auto reason = arg.reason(*v)) return prefix + *reason;
  }
  return std::nullopt;
}

// ---- the call

class Answer {
 public:
  pravik::shell::Responder responder() {
    return pravik::shell::Responder([this](pravik::shell::CommandResult r) {
      std::lock_guard lock(m_);
      ++count_;
      result_ = std::move(r);
      done_.notify_all();
    });
  }
  // Generous: a loaded machine may be slow to run a task.
  pravik::shell::CommandResult wait() {
    std::unique_lock lock(m_);
    const bool answered =
        done_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ > 0; });
    check(answered, "every call is answered");
    check(count_ == 1, "every call is answered once");
    return std::move(*result_);
  }

 private:
  std::mutex m_;
  std::condition_variable done_;
  int count_ = 0;
  std::optional<pravik::shell::CommandResult> result_;
};

struct Program {
  pravik::shell::StateRegistry state;
  pravik::net::Runtime runtime;
  pravik::CommandContext ctx{state, runtime};

  Program() {
    auto http = pravik::net::HttpClient::create();
    check(http.has_value(), "the shared HTTP client is made");
    const bool registered =
        state.emplace<pravik::lcu::LcuState>() &&
        state.emplace<pravik::champ_select::ChampSelectState>() &&
        state.manage(std::make_shared<pravik::ProxyConfig>(
            pravik::ProxyConfig{pravik::fail("PROXY_BASE_URL is not set"),
                                pravik::fail("PROXY_API_KEY is not set")})) &&
        state.manage(std::make_shared<pravik::PravikApiKey>(
            pravik::PravikApiKey{pravik::fail("STATS_API_KEY is not set"),
                                 pravik::fail("STATS_BASE_URL is not set")})) &&
        state.manage(std::make_shared<pravik::net::HttpClient>(std::move(*http)));
    check(registered, "the shared state is registered");
  }
};

Program& program() {
  static Program p;
  return p;
}

const pravik::CommandEntry* find(std::string_view name) {
  for (const auto& entry : pravik::command_table()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The answers of the synchronous commands, all of whose arguments read, with nothing known.
std::optional<std::string> sync_answer(std::string_view command) {
  if (command == "lcu_is_connected") return "false";
  if (command == "lcu_get_champ_select_snapshot") {
    return bj::serialize(
        pravik::champ_select::to_json(pravik::champ_select::ChampSelectSnapshot{}));
  }
  return "null";
}

void call(const pravik::shell::Invocation& invocation) {
  Program& p = program();
  const pravik::CommandEntry* entry = find(invocation.name);
  Answer answer;
  auto responder = answer.responder();
  const bool dispatched =
      pravik::dispatch_command(p.ctx, invocation.name, invocation.args, responder);
  check(dispatched == (entry != nullptr), "exactly the names of the table are dispatched",
        [&] { return invocation.name; });
  if (!dispatched) {
    check(!responder.answered(), "a name outside the table is left for the bridge to reject");
    return;
  }
  auto result = answer.wait();
  const auto refusal = argument_refusal(invocation.name, invocation.args);
  const std::string got = result ? bj::serialize(*result) : "error: " + result.error();
  if (refusal) {
    check(!result && result.error() == *refusal,
          "a call is refused for its first argument that does not read",
          [&] { return got + "\n  expected: " + *refusal; });
    return;
  }
  check(result || !result.error().starts_with("invalid args"),
        "a call whose arguments all read is not refused for them", [&] { return got; });
  if (entry->sync != nullptr) {
    check(result && got == *sync_answer(invocation.name),
          "a synchronous command answers with nothing known", [&] { return got; });
  } else {
    check(!result, "a task command with no client, setting or game data fails",
          [&] { return got; });
  }
}

void bridge_message(std::string_view message) {
  auto invocation = pravik::shell::parse_invocation(message);
  auto doc = json::parse_strict(message);
  const bj::object* object = doc ? doc->if_object() : nullptr;
  const bj::value* cmd = object ? object->if_contains("cmd") : nullptr;
  const bj::value* args = object ? object->if_contains("args") : nullptr;
  const bool well_formed = cmd != nullptr && cmd->is_string() &&
                           (args == nullptr || args->is_null() || args->is_object());
  check(invocation.has_value() == well_formed,
        "a message parses exactly when it is an object with a text cmd and object arguments",
        [&] { return invocation ? std::string("parsed") : invocation.error(); });
  if (!invocation) {
    const std::string& e = invocation.error();
    if (!doc) {
      check(e == "malformed command message: " + doc.error(),
            "a message that is not JSON is refused with the reader's reason", [&] { return e; });
    } else {
      check(e == "malformed command message: not an object" ||
                e == "command message without a name" ||
                (e.starts_with("arguments of ") && e.ends_with(" are not an object")),
            "a message refused says why", [&] { return e; });
    }
    return;
  }
  check(invocation->name == cmd->get_string(), "the name is the message's cmd");
  check(args == nullptr || args->is_null() ? invocation->args.empty()
                                           : invocation->args == args->get_object(),
        "the arguments are the message's args");
  call(*invocation);
}

constexpr unsigned char whole_message = 0xff;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = pravik::fuzz::as_text(data + 1, size - 1);
  if (data[0] == whole_message) {
    bridge_message(rest);
    return 0;
  }
  const auto table = pravik::command_table();
  const std::string_view name = table[data[0] % table.size()].name;
  bridge_message(R"({"cmd":")" + std::string(name) + R"(","args":)" + std::string(rest) + "}");
  return 0;
}
