/*
 * Loads the rune trees by way of the cache and derives the flat rune list from them. The
 * download's rows are unwrapped once, before the trees reach the cache loader, so both answers
 * start from the same bare lists.
 */
#include "commands/dragon/runes.hpp"

#include <utility>

#include "commands/dragon/cached_json.hpp"
#include "commands/dragon/download.hpp"

namespace pravik::dragon {

std::vector<RuneTreeFull> rune_trees_from(std::vector<RuneTreeRaw> document) {
  std::vector<RuneTreeFull> trees;
  trees.reserve(document.size());
  for (auto& raw : document) {
    // This reference is used only until the next emplace_back, and the reserve above keeps the
    // trees from being reallocated.
    RuneTreeFull& tree = trees.emplace_back();
    tree.id = raw.id;
    tree.name = std::move(raw.name);
    tree.icon = std::move(raw.icon);
    tree.slots.reserve(raw.slots.size());
    // Each row's list is moved out of its wrapper; an empty row stays as an empty list, so row
    // positions are kept.
    for (auto& slot : raw.slots) tree.slots.push_back(std::move(slot.runes));
  }
  return trees;
}

std::vector<RuneInfo> flat_runes(const std::vector<RuneTreeFull>& trees) {
  std::vector<RuneInfo> runes;
  for (const auto& tree : trees) {
    // The tree's own fields are filled in before its runes are inserted, since an insert may
    // reallocate the list and leave entry dangling. A tree with rows of 4 and 3 runes adds 1 + 4 +
    // 3 = 8 entries.
    RuneInfo& entry = runes.emplace_back();
    entry.id = tree.id;
    entry.icon = tree.icon;
    entry.name = tree.name;
    for (const auto& row : tree.slots) runes.insert(runes.end(), row.begin(), row.end());
  }
  return runes;
}

boost::asio::awaitable<Result<std::vector<RuneTreeFull>>> fetch_rune_trees(net::HttpClient client,
                                                                           std::string version) {
  auto document = co_await fetch_document<std::vector<RuneTreeRaw>>(
      std::move(client), StaticService::ddragon, paths::runes_reforged(version), "rune trees");
  if (!document) co_return std::move(document).take_error();
  co_return rune_trees_from(std::move(*document));
}

boost::asio::awaitable<Result<std::vector<RuneTreeFull>>> load_rune_trees(DragonStateWrapper& state,
                                                                          net::Runtime& runtime) {
  co_return co_await load_cached<std::vector<RuneTreeFull>>(state, runtime, rune_trees_file,
                                                            fetch_rune_trees);
}

boost::asio::awaitable<Result<std::vector<RuneInfo>>> load_runes(DragonStateWrapper& state,
                                                                 net::Runtime& runtime) {
  // Going through load_rune_trees means both commands share one cache file.
  auto trees = co_await load_rune_trees(state, runtime);
  if (!trees) co_return std::move(trees).take_error();
  co_return flat_runes(*trees);
}

}  // namespace pravik::dragon
