/*
 * Sends both spell ids to the League Client in one PATCH. An inner coroutine does the work and may
 * stop early; the outer one passes its single result through the shared reporting, so a missing
 * connection and a failed request are reported alike.
 */
#include "commands/lcu/set_my_spells.hpp"

#include <boost/json/object.hpp>

#include <string>
#include <utility>

#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/lcu_client.hpp"

namespace pravik::lcu {
namespace {

// Built outside the coroutine: GCC 12 cannot keep an initializer list in a coroutine frame.
boost::json::value selection_body(std::int32_t spell1_id, std::int32_t spell2_id) {
  return boost::json::object{{"spell1Id", spell1_id}, {"spell2Id", spell2_id}};
}

boost::asio::awaitable<Result<void>> set_spells(const LcuState& state, std::int32_t spell1_id,
                                                std::int32_t spell2_id) {
  auto connection = state.connection();
  if (!connection) co_return fail(std::string(not_connected));
  // The connection is a local copy, so moving it out leaves the shared state intact.
  auto answer =
      co_await lcu_request("PATCH", std::move(*connection), std::string(endpoints::my_selection),
                           selection_body(spell1_id, spell2_id));
  // Only the error is passed on; a successful answer's text is dropped.
  if (!answer) co_return std::move(answer).take_error();
  co_return Result<void>{};
}

}  // namespace

boost::asio::awaitable<Result<void>> lcu_set_my_spells(const LcuState& state,
                                                       std::int32_t spell1_id,
                                                       std::int32_t spell2_id) {
  auto result = co_await set_spells(state, spell1_id, spell2_id);
  co_return report_lcu(state, "lcu_set_my_spells", std::move(result));
}

}  // namespace pravik::lcu
