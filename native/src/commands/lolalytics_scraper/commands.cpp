/*
 * Each command here turns its arguments into one path and hands that path, or the argument error
 * in its place, to the coroutine fetch. The commands themselves are plain functions: they read the
 * arguments at once and return an awaitable that does the sending when it is awaited. Commands
 * with optional filters go through with_filters, those with a slug in front through champion_path
 * first, and the two record requests have builders of their own. No state is kept between calls.
 */
#include "commands/lolalytics_scraper/commands.hpp"

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/encode.hpp"

namespace pravik::lolalytics {
namespace {

// The order of the names is both the order in which the arguments are read, so which error comes
// first, and their order in the query.
constexpr std::array<std::string_view, 3> tier_region_lane = {"tier", "region", "lane"};
constexpr std::array<std::string_view, 4> queue_tier_region_lane = {"queue", "tier", "region",
                                                                    "lane"};

// The path followed by the optional text arguments, each sent under its own key.
Result<std::string> with_filters(std::string path, const CommandArgs& args,
                                 std::span<const std::string_view> keys) {
  std::vector<QueryPair> pairs;
  pairs.reserve(keys.size());
  for (const auto key : keys) {
    auto value = args.opt<std::string>(key);
    // An absent argument is no error: it becomes a pair without a value, which build_query leaves
    // out. With tier "gold", no region and lane "top" the result ends in "?tier=gold&lane=top".
    if (!value) return std::move(value).take_error();
    pairs.push_back({key, std::move(*value)});
  }
  return path + build_query(pairs);
}

// "/champion/{slug}{rest}{query}": the required slug first, then the optional filters.
Result<std::string> champion_path(const CommandArgs& args, std::span<const std::string_view> keys,
                                  std::string_view rest) {
  auto slug = args.req<std::string>("slug");
  if (!slug) return std::move(slug).take_error();
  return with_filters("/champion/" + encode(*slug) + std::string(rest), args, keys);
}

Result<std::string> opponent_build_path(const CommandArgs& args) {
  auto r = args.req<OpponentBuildRequest>("request");
  if (!r) return std::move(r).take_error();
  // Every pair has a value here, so even an empty field is sent, unlike an absent filter in
  // with_filters.
  const QueryPair pairs[] = {{"tier", r->tier},
                             {"region", r->region},
                             {"lane", r->lane},
                             {"vslane", r->opponent_lane},
                             {"patch", r->patch}};
  return "/champion/" + encode(r->slug) + "/vs/" + encode(r->opponent) + "/build" +
         build_query(pairs);
}

Result<std::string> synergy_path(const CommandArgs& args) {
  auto r = args.req<ChampionSynergyRequest>("request");
  if (!r) return std::move(r).take_error();
  const QueryPair pairs[] = {
      {"tier", r->tier}, {"region", r->region}, {"lane", r->lane}, {"patch", r->patch}};
  return "/champion/" + encode(r->slug) + "/synergy" + build_query(pairs);
}

// The arguments are read by the caller before this starts; an argument error is answered as it
// is, without a request or a report.
Answer fetch(CommandArgs args, Service service, Result<std::string> path) {
  // The parameters are taken by value because the command that called has already returned when
  // this body runs; references to its locals would dangle.
  if (!path) co_return std::move(path).take_error();
  co_return co_await get_json(std::move(service), std::string(args.command()), std::move(*path));
}

}  // namespace

Answer lolalytics_get_tierlist(CommandArgs args, Service service) {
  // args is copied, not moved: the order in which call arguments are evaluated is unspecified, so
  // a move could empty it before with_filters reads it.
  return fetch(args, std::move(service), with_filters("/tierlist", args, tier_region_lane));
}

Answer lolalytics_list_champions(CommandArgs args, Service service) {
  // No argument is read, so the path is never an error; args serves for the command name alone.
  return fetch(args, std::move(service), std::string("/champions"));
}

Answer lolalytics_get_champion(CommandArgs args, Service service) {
  return fetch(args, std::move(service), champion_path(args, queue_tier_region_lane, ""));
}

Answer lolalytics_get_champion_build(CommandArgs args, Service service) {
  return fetch(args, std::move(service), champion_path(args, tier_region_lane, "/build"));
}

Answer lolalytics_get_opponent_build(CommandArgs args, Service service) {
  return fetch(args, std::move(service), opponent_build_path(args));
}

Answer lolalytics_get_champion_synergy(CommandArgs args, Service service) {
  return fetch(args, std::move(service), synergy_path(args));
}

Answer lolalytics_get_champion_counters(CommandArgs args, Service service) {
  return fetch(args, std::move(service), champion_path(args, tier_region_lane, "/counters"));
}

}  // namespace pravik::lolalytics
