/*
 * Sets the champion of the player's open pick in champion select without completing the pick. The
 * entry point runs hover and passes its result through report_lcu; hover reads the phase and then
 * the session over one connection, lets hover_request judge the choice and build the request, and
 * sends it. The first step that fails ends the chain, so no PATCH goes out after a failed check.
 */
#include "commands/lcu/hover_champion.hpp"

#include <boost/json/object.hpp>

#include <algorithm>
#include <utility>

#include "commands/champ_select/documents.hpp"
#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "json/strict.hpp"

namespace pravik::lcu {
namespace {

namespace bj = boost::json;

boost::asio::awaitable<Result<void>> hover(const LcuState& state, std::int32_t champion_id) {
  auto connection = state.connection();
  if (!connection) co_return fail(std::string(not_connected));

  auto phase_text = co_await lcu_get(*connection, std::string(endpoints::gameflow_phase));
  if (!phase_text) co_return std::move(phase_text).take_error();
  // The phase arrives as a JSON string, quotes included, so it is parsed before the comparison.
  auto phase = json::parse<std::string>(*phase_text);
  if (!phase) co_return std::move(phase).take_error();
  if (*phase != "ChampSelect") co_return fail(std::string(select_no_longer_active));

  auto session_text = co_await lcu_get(*connection, std::string(endpoints::champ_select_session));
  if (!session_text) co_return std::move(session_text).take_error();
  auto session = json::parse_strict(*session_text);
  if (!session) co_return std::move(session).take_error();

  auto request = hover_request(*session, champion_id);
  if (!request) co_return std::move(request).take_error();
  auto answer = co_await lcu_request("PATCH", std::move(*connection), std::move(request->endpoint),
                                     std::move(request->body));
  if (!answer) co_return std::move(answer).take_error();
  co_return Result<void>{};
}

}  // namespace

// Works on the session alone, without any request. The order of the checks decides which error is
// reported: a completed pick answers already_locked_in even when the champion is also unavailable.
Result<HoverRequest> hover_request(const bj::value& session, std::int32_t champion_id) {
  if (champion_id <= 0) return fail(std::string(invalid_champion));
  const auto pick = champ_select::local_pick(session);
  if (!pick) return fail(std::string(no_pick_available));
  if (pick->completed) return fail(std::string(already_locked_in));
  // local_pick found the player's cell, so the member is there.
  const std::int32_t cell = champ_select::int32_member(session, "localPlayerCellId").value_or(-1);
  const auto bans = champ_select::draft_bans(session);
  const auto unavailable = champ_select::unavailable_with_bans(session, cell, bans.all);
  // The binary search relies on unavailable being in ascending order; unsorted ids could let a
  // taken champion through.
  if (std::binary_search(unavailable.begin(), unavailable.end(), champion_id)) {
    return fail(std::string(champion_unavailable));
  }
  // With action 7 and champion 103 this gives the path ending in "/actions/7" and the body
  // {"championId":103,"completed":false}; false keeps the pick open.
  return HoverRequest{endpoints::champ_select_action(pick->action_id),
                      bj::object{{"championId", champion_id}, {"completed", false}}};
}

boost::asio::awaitable<Result<void>> lcu_hover_champion(const LcuState& state,
                                                        std::int32_t champion_id) {
  auto result = co_await hover(state, champion_id);
  co_return report_lcu(state, "lcu_hover_champion", std::move(result));
}

}  // namespace pravik::lcu
