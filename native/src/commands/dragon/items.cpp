/*
 * Loads the item list by way of the cache, downloading and flattening the item document when the
 * loader asks for it. The document keys its items by text, so each key is first parsed as a number
 * and becomes the record's id. A failed download is passed on unchanged.
 */
#include "commands/dragon/items.hpp"

#include <charconv>
#include <utility>

#include "commands/dragon/cached_json.hpp"
#include "commands/dragon/download.hpp"

namespace pravik::dragon {

std::optional<std::int64_t> parse_item_key(std::string_view key) {
  std::string_view digits = key;
  // At most one sign is dropped: "+-5" leaves "-5", which the digit check refuses, and a lone "-"
  // leaves nothing.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes a "-" but not a "+"; the minus stays so that the lowest value fits.
  const std::string_view number = key.front() == '-' ? key : digits;
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), id);
  // Digits alone can still be out of range: "9223372036854775808" is one above the highest value
  // and gives none.
  if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  return id;
}

std::vector<ItemInfo> item_list(ItemResponse document) {
  std::vector<ItemInfo> items;
  items.reserve(document.data.size());
  // The map is ordered by key text, so "10" comes before "9". Entries are taken by non-const
  // reference so that their strings can be moved out of the document, which this function owns.
  for (auto& [key, entry] : document.data) {
    const auto id = parse_item_key(key);
    // Ids are not checked for duplicates: the keys "1" and "+1" would give two records with id 1.
    if (!id) continue;
    items.push_back(ItemInfo{.id = *id,
                             .name = std::move(entry.name),
                             .description = std::move(entry.description),
                             .plaintext = std::move(entry.plaintext),
                             .gold_total = entry.gold.total,
                             .gold_base = entry.gold.base,
                             .gold_sell = entry.gold.sell,
                             .purchasable = entry.gold.purchasable});
  }
  return items;
}

boost::asio::awaitable<Result<std::vector<ItemInfo>>> fetch_items(net::HttpClient client,
                                                                  std::string version) {
  auto document = co_await fetch_document<ItemResponse>(std::move(client), StaticService::ddragon,
                                                        paths::item(version), "items");
  if (!document) co_return std::move(document).take_error();
  co_return item_list(std::move(*document));
}

boost::asio::awaitable<Result<std::vector<ItemInfo>>> load_items(DragonStateWrapper& state,
                                                                 net::Runtime& runtime) {
  co_return co_await load_cached<std::vector<ItemInfo>>(state, runtime, items_file, fetch_items);
}

}  // namespace pravik::dragon
