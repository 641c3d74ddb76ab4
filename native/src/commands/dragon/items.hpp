#pragma once
// The item list of the current game-data version, from the static-data CDN's item document,
// through the cache-first loader: one flat record per item, its gold lifted out of the nested
// record. Nothing is filtered out (hidden, champion-only and unpurchasable items stay).
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dragon/dragon_state.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

// What the page receives and the cache file holds; the gold keys are snake_case.
struct ItemInfo {
  std::int64_t id = 0;
  std::string name;
  std::string description;
  std::string plaintext;
  std::int64_t gold_total = 0;
  std::int64_t gold_base = 0;
  std::int64_t gold_sell = 0;
  bool purchasable = false;

  bool operator==(const ItemInfo&) const = default;
};

constexpr auto json_record(json::tag<ItemInfo>) {
  return json::record(
      "struct ItemInfo", json::req("id", &ItemInfo::id), json::req("name", &ItemInfo::name),
      json::req("description", &ItemInfo::description),
      json::req("plaintext", &ItemInfo::plaintext), json::req("gold_total", &ItemInfo::gold_total),
      json::req("gold_base", &ItemInfo::gold_base), json::req("gold_sell", &ItemInfo::gold_sell),
      json::req("purchasable", &ItemInfo::purchasable));
}

// The downloaded document, only the members read.
struct Gold {
  std::int64_t total = 0;
  std::int64_t base = 0;
  std::int64_t sell = 0;
  bool purchasable = false;
};

constexpr auto json_record(json::tag<Gold>) {
  return json::record("struct Gold", json::req("total", &Gold::total),
                      json::req("base", &Gold::base), json::req("sell", &Gold::sell),
                      json::req("purchasable", &Gold::purchasable));
}

struct ItemEntry {
  std::string name;
  std::string description;
  std::string plaintext;  // a missing key is the empty text; null is refused
  Gold gold;
};

constexpr auto json_record(json::tag<ItemEntry>) {
  return json::record("struct ItemEntry", json::req("name", &ItemEntry::name),
                      json::req("description", &ItemEntry::description),
                      json::def("plaintext", &ItemEntry::plaintext),
                      json::req("gold", &ItemEntry::gold));
}

struct ItemResponse {
  std::map<std::string, ItemEntry> data;  // of one key given twice, the later member stays
};

constexpr auto json_record(json::tag<ItemResponse>) {
  return json::record("struct ItemResponse", json::req("data", &ItemResponse::data));
}

inline constexpr std::string_view items_file = "ddragon/versioned/items.json";

// An item key as its id: an optional "+" or "-", then ASCII digits only, within the signed 64-bit
// range; none otherwise.
std::optional<std::int64_t> parse_item_key(std::string_view key);

// One record per entry whose key is an id, in the map's order; the others are left out.
std::vector<ItemInfo> item_list(ItemResponse document);

// GET /cdn/{version}/data/en_US/item.json on the CDN ("Failed to fetch items: {}", "Failed to
// parse items: {}"), read whatever the status.
boost::asio::awaitable<Result<std::vector<ItemInfo>>> fetch_items(net::HttpClient client,
                                                                  std::string version);

boost::asio::awaitable<Result<std::vector<ItemInfo>>> load_items(DragonStateWrapper& state,
                                                                 net::Runtime& runtime);

}  // namespace pravik::dragon
