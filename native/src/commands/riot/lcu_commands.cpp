// The two summoner queries through the League Client.
#include <utility>

#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "commands/riot/commands.hpp"
#include "commands/riot/redact.hpp"
#include "common/encode.hpp"

namespace pravik::riot {
namespace {

// The League Client's own answers fail with the reader's reason alone.
template <class T>
Result<T> parse_answer(Result<std::string> body) {
  // A failed request passes through with its own error; only a body that arrived is parsed. The
  // parse error gets no "decode: " prefix here, unlike in fetch_riot_account.
  if (!body) return std::move(body).take_error();
  return json::parse<T>(*body);
}

Lookup<LcuAlias> lcu_get_summoner_alias_by_riot_id(const lcu::LcuState& state,
                                                   std::string_view game_name,
                                                   std::string_view tag_line) {
  // The connection is asked for again before each request, so a client that goes away between the
  // two steps of a lookup ends the second one with not_connected.
  auto connection = state.connection();
  if (!connection) co_return fail(std::string(lcu::not_connected));
  auto body = co_await lcu::lcu_get(
      std::move(*connection), lcu::endpoints::alias_lookup(encode(game_name), encode(tag_line)));
  co_return parse_answer<LcuAlias>(std::move(body));
}

// The puuid comes from the client; encoding it changes nothing for a real one and keeps anything
// else inside its one segment.
Lookup<SummonerProfile> lcu_get_summoner_by_puuid(const lcu::LcuState& state,
                                                  std::string_view encoded_puuid) {
  auto connection = state.connection();
  if (!connection) co_return fail(std::string(lcu::not_connected));
  auto body = co_await lcu::lcu_get(std::move(*connection),
                                    lcu::endpoints::summoner_by_puuid(encoded_puuid));
  co_return parse_answer<SummonerProfile>(std::move(body));
}

// `identifying` belongs to the caller and is filled here: the puuid is known only after the first
// answer, and it is added before the second request so that a failure of that request can still be
// redacted.
Lookup<SummonerProfile> inner_lcu_get_summoner_by_riot_id(const lcu::LcuState& state,
                                                          std::string_view game_name,
                                                          std::string_view tag_line,
                                                          std::vector<std::string>& identifying) {
  auto alias = co_await lcu_get_summoner_alias_by_riot_id(state, game_name, tag_line);
  if (!alias) co_return std::move(alias).take_error();
  identifying.push_back(encode(alias->puuid));
  // The view points into the caller's vector, so nothing may be appended to it while this request
  // is awaited.
  co_return co_await lcu_get_summoner_by_puuid(state, identifying.back());
}

Lookup<SummonerProfile> inner_lcu_get_current_summoner(const lcu::LcuState& state) {
  auto connection = state.connection();
  if (!connection) co_return fail(std::string(lcu::not_connected));
  auto profile = parse_answer<SummonerProfile>(
      co_await lcu::lcu_get(std::move(*connection), std::string(lcu::endpoints::current_summoner)));
  // Keys that are present but hold empty strings parse without error, so emptiness is tested
  // separately. A failed profile skips the test and keeps its own error.
  if (profile && (profile->puuid.empty() || profile->game_name.empty())) {
    co_return fail("LCU summoner not ready");
  }
  co_return std::move(profile);
}

}  // namespace

// The strings are taken by value, so the coroutine owns them across its awaits and the views
// handed to the inner functions stay valid. `state` is only referenced and must outlive the call.
Lookup<SummonerProfile> lcu_get_summoner_by_riot_id(const lcu::LcuState& state,
                                                    std::string game_name, std::string tag_line) {
  // Held in encoded form because that is how they stand in the URL: "Jane Doe" has to be sought as
  // "Jane%20Doe".
  std::vector<std::string> identifying = {encode(game_name), encode(tag_line)};
  auto profile =
      co_await inner_lcu_get_summoner_by_riot_id(state, game_name, tag_line, identifying);
  // A transport failure names the full URL, Riot ID and puuid included; telemetry gets it without.
  if (!profile) {
    (void)lcu::report_lcu(state, "lcu_get_summoner_by_riot_id",
                          Result<void>(fail(redact_values(profile.error(), identifying))));
  }
  co_return std::move(profile);
}

// No redaction step is needed for the request path: it is a constant and carries no player value.
Lookup<SummonerProfile> lcu_get_current_summoner(const lcu::LcuState& state) {
  co_return lcu::report_lcu(state, "lcu_get_current_summoner",
                            co_await inner_lcu_get_current_summoner(state));
}

}  // namespace pravik::riot
