/*
 * Binds player lookups to commands: the functions at the end name a lookup and its argument keys,
 * and two shared coroutines do the rest. These take the state objects first, then the arguments,
 * then await the lookup and turn its value into JSON. An error at any step ends the call and
 * becomes the command's answer.
 */
#include "lib/riot_commands.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/riot/commands.hpp"

namespace pravik::riot_commands {
namespace {

// Holds only the key; the argument is read later, inside the coroutine. The key is a view and must
// outlive the task, as the string literals below do.
template <class T>
struct Required {
  std::string_view key;
  Result<T> read(const CommandArgs& args) const { return args.req<T>(key); }
};
// An empty optional is still a successful read, so only an error from opt ends the call.
template <class T>
struct Optional {
  std::string_view key;
  Result<std::optional<T>> read(const CommandArgs& args) const { return args.opt<T>(key); }
};

Required<std::string> text(std::string_view key) {
  return {key};
}
Required<std::int32_t> i32(std::string_view key) {
  return {key};
}

// What read yields once its Result is unwrapped: std::string for Required<std::string>,
// std::optional<std::int32_t> for Optional<std::int32_t>.
template <class P>
using ValueOf = std::remove_cvref_t<decltype(*std::declval<P>().read(std::declval<CommandArgs>()))>;

// The named arguments in order; the first that cannot be taken ends the call with its text.
template <class... P>
Result<std::tuple<ValueOf<P>...>> read_args(const CommandArgs& args, const P&... params) {
  std::optional<Error> error;
  // After the first error the remaining parameters are not read and give default values just to
  // fill the tuple: if gameName fails, tagLine is skipped and gameName's error is returned.
  auto take = [&](const auto& param) {
    using V = ValueOf<std::remove_cvref_t<decltype(param)>>;
    if (error) return V{};
    auto r = param.read(args);
    if (!r) {
      error = std::move(r).take_error();
      return V{};
    }
    return std::move(*r);
  };
  (void)take;                                         // unused by a command without arguments
  std::tuple<ValueOf<P>...> values{take(params)...};  // braces: evaluated left to right
  if (error) return std::move(*error);
  return values;
}

// State objects are all registered at start-up; one missing is a start-up fault, still answered.
template <class T>
Result<std::shared_ptr<T>> state(CommandContext& ctx, std::string_view name) {
  // The object is found by its type alone; name only fills in the error text.
  auto object = ctx.state.get<T>();
  if (!object) return fail("state `" + std::string(name) + "` is not available");
  return object;
}

template <class T>
CommandResult answer(Result<T> result) {
  if (!result) return std::move(result).take_error();
  return json::to_value(*result);
}

// A proxy lookup: `lookup(proxy, http, arguments...)` once state and arguments are taken.
template <class F, class... P>
Task proxy_lookup(CommandArgs args, CommandContext& ctx, F lookup, P... params) {
  // The shared pointer stays in the coroutine frame, which keeps the object alive while the lookup
  // is awaited.
  auto proxy = state<ProxyConfig>(ctx, "proxy");
  if (!proxy) co_return std::move(proxy).take_error();
  // run registers the client only when it could be created; otherwise the proxy commands end here
  // with this error.
  auto http = state<net::HttpClient>(ctx, "http");
  if (!http) co_return std::move(http).take_error();
  auto values = read_args(args, params...);
  if (!values) co_return std::move(values).take_error();
  co_return answer(co_await std::apply(
      [&](auto&&... v) { return lookup(**proxy, **http, std::move(v)...); }, std::move(*values)));
}

template <class F, class... P>
Task lcu_lookup(CommandArgs args, CommandContext& ctx, F lookup, P... params) {
  auto lcu = state<lcu::LcuState>(ctx, "state");
  if (!lcu) co_return std::move(lcu).take_error();
  auto values = read_args(args, params...);
  if (!values) co_return std::move(values).take_error();
  co_return answer(co_await std::apply([&](auto&&... v) { return lookup(**lcu, std::move(v)...); },
                                       std::move(*values)));
}

}  // namespace

Task api_get_riot_account_by_riot_id(CommandArgs args, CommandContext& ctx) {
  return proxy_lookup(args, ctx, riot::api_get_riot_account_by_riot_id, text("gameName"),
                      text("tagLine"));
}

Task api_get_summoner_by_riot_id(CommandArgs args, CommandContext& ctx) {
  return proxy_lookup(args, ctx, riot::api_get_summoner_by_riot_id, text("region"),
                      text("gameName"), text("tagLine"));
}

Task api_find_summoner(CommandArgs args, CommandContext& ctx) {
  return proxy_lookup(args, ctx, riot::api_find_summoner, text("gameName"), text("tagLine"));
}

Task api_get_ranked_entries_by_puuid(CommandArgs args, CommandContext& ctx) {
  return proxy_lookup(args, ctx, riot::api_get_ranked_entries_by_puuid, text("region"),
                      text("puuid"));
}

Task api_get_match_ids_by_puuid(CommandArgs args, CommandContext& ctx) {
  return proxy_lookup(args, ctx, riot::api_get_match_ids_by_puuid, text("region"), text("puuid"),
                      i32("start"), i32("count"));
}

Task api_get_match_by_id(CommandArgs args, CommandContext& ctx) {
  return proxy_lookup(args, ctx, riot::api_get_match_by_id, text("region"), text("matchId"));
}

Task api_get_matches_by_puuid(CommandArgs args, CommandContext& ctx) {
  // Values are passed by position, so the keys must follow the lookup's parameter order. Region
  // and puuid are both strings, and the compiler would not notice a swap.
  return proxy_lookup(args, ctx, riot::api_get_matches_by_puuid, text("region"), text("puuid"),
                      i32("start"), i32("count"), Optional<std::int32_t>{"queue"});
}

Task lcu_get_summoner_by_riot_id(CommandArgs args, CommandContext& ctx) {
  return lcu_lookup(args, ctx, riot::lcu_get_summoner_by_riot_id, text("gameName"),
                    text("tagLine"));
}

Task lcu_get_current_summoner(CommandArgs args, CommandContext& ctx) {
  // Without keys read_args gives an empty tuple, and the lookup receives the LcuState alone.
  return lcu_lookup(args, ctx, riot::lcu_get_current_summoner);
}

}  // namespace pravik::riot_commands
