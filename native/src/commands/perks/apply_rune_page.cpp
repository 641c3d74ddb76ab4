/*
 * Brings the client's rune page in line with the request through a chain of REST calls: list the
 * pages, rewrite or create ours, then select it. The whole chain runs in apply under the lock in
 * ApplyState, which also holds the id and hash of the last write, so that an unchanged page need
 * not be written again. A failing step ends the chain with its own error text, and what earlier
 * steps did in the client stays. The outcome, good or bad, passes through report_lcu at the end.
 */
#include "commands/perks/apply_rune_page.hpp"

#include <boost/json/object.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "commands/perks/content_hash.hpp"

namespace pravik::perks {
namespace {

namespace bj = boost::json;
namespace endpoints = lcu::endpoints;
using boost::asio::awaitable;

// Compared with case. The requested name is written unchanged, so it has to begin with this text
// for a later apply to find the page again.
constexpr std::string_view own_prefix = "PRAVIK";
constexpr std::string_view command_name = "lcu_apply_rune_page";

// The pointer leads into the caller's vector and is valid only while that lives unchanged; null
// means there is no such page.
const PerkPage* find_own_page(const std::vector<PerkPage>& pages) {
  for (const auto& page : pages) {
    if (page.is_editable && page.name.starts_with(own_prefix)) return &page;
  }
  return nullptr;
}

// Keys in alphabetical order, as the client's own writes have them; no id, no current flag.
bj::value page_body(const ApplyRunePageArgs& args) {
  bj::array perks;
  perks.reserve(args.selected_perk_ids.size());
  for (const std::int32_t id : args.selected_perk_ids) perks.emplace_back(id);
  return bj::object{
      {"name", args.name},
      {"primaryStyleId", args.primary_style_id},
      {"selectedPerkIds", std::move(perks)},
      {"subStyleId", args.sub_style_id},
  };
}

awaitable<Result<ApplyRunePageResult>> apply(ApplyState& applies, const lcu::LcuState& state,
                                             const ApplyRunePageArgs& args) {
  // Released when this frame ends: on every return, a throw and an abort alike.
  auto guard = co_await applies.apply_lock.lock();

  // Read after the lock is held, so an apply that had to wait uses the connection as it is now,
  // not as it was when it queued.
  auto connection = state.connection();
  if (!connection) co_return fail(std::string(lcu::not_connected));
  // Computed before the first request, so a hash failure leaves the client untouched.
  auto hash = content_hash(args);
  if (!hash) co_return std::move(hash).take_error();

  auto listed = co_await lcu::lcu_get(*connection, std::string(endpoints::perk_pages));
  if (!listed) co_return std::move(listed).take_error();
  auto pages = json::parse<std::vector<PerkPage>>(*listed);
  if (!pages) co_return std::move(pages).take_error();
  const bj::value body = page_body(args);

  if (const PerkPage* own = find_own_page(*pages)) {
    // Page id and hash must both match. After a restart nothing is stored, and an empty optional
    // equals no entry, so the first apply writes the page again.
    const LastApplied::Entry written{own->id, *hash};
    if (applies.last_applied.get() == written) {
      // The select is sent even though the content is unchanged, because another page may have
      // become the current one since.
      auto selected =
          co_await lcu::lcu_put(*connection, std::string(endpoints::current_perk_page), own->id);
      if (!selected) co_return std::move(selected).take_error();
      co_return ApplyRunePageResult{own->id, ApplyStatus::skipped};
    }
    auto rewritten =
        co_await lcu::lcu_request("PUT", *connection, endpoints::perk_page(own->id), body);
    if (!rewritten) co_return std::move(rewritten).take_error();
    auto selected =
        co_await lcu::lcu_put(*connection, std::string(endpoints::current_perk_page), own->id);
    if (!selected) co_return std::move(selected).take_error();
    applies.last_applied.set(written);
    co_return ApplyRunePageResult{own->id, ApplyStatus::edited};
  }

  // The inventory matters only for a new page; rewriting an existing one takes no slot.
  auto stock = co_await lcu::lcu_get(*connection, std::string(endpoints::perk_inventory));
  if (!stock) co_return std::move(stock).take_error();
  auto inventory = json::parse<PerkInventory>(*stock);
  if (!inventory) co_return std::move(inventory).take_error();
  // A full inventory is an answer with a status, not an error, so callers have to look at the
  // status.
  if (!inventory->can_add_custom_page) {
    co_return ApplyRunePageResult{std::nullopt, ApplyStatus::nofreeslot};
  }

  auto posted =
      co_await lcu::lcu_request("POST", *connection, std::string(endpoints::perk_pages), body);
  if (!posted) co_return std::move(posted).take_error();
  // The new page's id is known only from the client's reply, and the select needs it.
  auto created = json::parse<PerkPage>(*posted);
  if (!created) co_return std::move(created).take_error();
  auto selected =
      co_await lcu::lcu_put(*connection, std::string(endpoints::current_perk_page), created->id);
  if (!selected) co_return std::move(selected).take_error();
  applies.last_applied.set({created->id, *hash});
  co_return ApplyRunePageResult{created->id, ApplyStatus::created};
}

}  // namespace

// The local static is built on first use, once even when threads race for it.
ApplyState& apply_state() {
  static ApplyState state;
  return state;
}

// state and applies are held by reference across every suspension, so the caller must keep both
// alive until the awaitable finishes; args lives in this frame.
awaitable<Result<ApplyRunePageResult>> lcu_apply_rune_page(const lcu::LcuState& state,
                                                           ApplyRunePageArgs args,
                                                           ApplyState& applies) {
  auto outcome = co_await apply(applies, state, args);
  co_return lcu::report_lcu(state, command_name, std::move(outcome));
}

}  // namespace pravik::perks
