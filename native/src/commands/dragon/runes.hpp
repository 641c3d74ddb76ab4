#pragma once
// The rune trees of the current game-data version, from the static-data CDN's rune document,
// through the cache-first loader, and the flat rune list built from them on every call (never
// stored): each tree as an entry of its own, then its runes row by row.
#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/dragon/dragon_state.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

// One rune (or, in the flat list, one tree), the same record in the document, the cache file
// and the answers. An absent description is left out when written, never null.
struct RuneInfo {
  std::int64_t id = 0;
  std::string icon;
  std::string name;
  std::optional<std::string> short_desc;
  std::optional<std::string> long_desc;

  bool operator==(const RuneInfo&) const = default;
};

constexpr auto json_record(json::tag<RuneInfo>) {
  return json::record("struct RuneInfo", json::req("id", &RuneInfo::id),
                      json::req("icon", &RuneInfo::icon), json::req("name", &RuneInfo::name),
                      json::opt("shortDesc", &RuneInfo::short_desc),
                      json::opt("longDesc", &RuneInfo::long_desc));
}

// One tree as the page receives it and the cache file holds it: its rows are bare lists.
struct RuneTreeFull {
  std::int64_t id = 0;
  std::string name;
  std::string icon;
  std::vector<std::vector<RuneInfo>> slots;

  bool operator==(const RuneTreeFull&) const = default;
};

constexpr auto json_record(json::tag<RuneTreeFull>) {
  return json::record("struct RuneTreeFull", json::req("id", &RuneTreeFull::id),
                      json::req("name", &RuneTreeFull::name),
                      json::req("icon", &RuneTreeFull::icon),
                      json::req("slots", &RuneTreeFull::slots));
}

// The downloaded document: a list of trees whose rows wrap their runes in an object.
struct RuneSlot {
  std::vector<RuneInfo> runes;
};

constexpr auto json_record(json::tag<RuneSlot>) {
  return json::record("struct RuneSlot", json::req("runes", &RuneSlot::runes));
}

struct RuneTreeRaw {
  std::int64_t id = 0;
  std::string icon;
  std::string name;
  std::vector<RuneSlot> slots;
};

constexpr auto json_record(json::tag<RuneTreeRaw>) {
  return json::record("struct RuneTreeRaw", json::req("id", &RuneTreeRaw::id),
                      json::req("icon", &RuneTreeRaw::icon), json::req("name", &RuneTreeRaw::name),
                      json::req("slots", &RuneTreeRaw::slots));
}

inline constexpr std::string_view rune_trees_file = "ddragon/versioned/rune_trees.json";

// The document's trees in its order, each row the bare list of its runes.
std::vector<RuneTreeFull> rune_trees_from(std::vector<RuneTreeRaw> document);

// Tree 1 (id, icon and name only), its runes row by row, tree 2, ...
std::vector<RuneInfo> flat_runes(const std::vector<RuneTreeFull>& trees);

// GET /cdn/{version}/data/en_US/runesReforged.json on the CDN ("Failed to fetch rune trees: {}",
// "Failed to parse rune trees: {}"), read whatever the status.
boost::asio::awaitable<Result<std::vector<RuneTreeFull>>> fetch_rune_trees(net::HttpClient client,
                                                                           std::string version);

boost::asio::awaitable<Result<std::vector<RuneTreeFull>>> load_rune_trees(DragonStateWrapper& state,
                                                                          net::Runtime& runtime);

// load_rune_trees, then flat_runes.
boost::asio::awaitable<Result<std::vector<RuneInfo>>> load_runes(DragonStateWrapper& state,
                                                                 net::Runtime& runtime);

}  // namespace pravik::dragon

namespace pravik::json {

// Written like any record, except that an absent optional member leaves its key out.
template <>
struct Writer<dragon::RuneInfo> {
  static bj::value write(const dragon::RuneInfo& rune) {
    bj::object out;
    std::apply([&](const auto&... field) { (put(out, field.key, rune.*(field.member)), ...); },
               json_record(tag<dragon::RuneInfo>{}).fields);
    return out;
  }

 private:
  template <class M>
  static void put(bj::object& out, std::string_view key, const M& value) {
    out.emplace(key, to_value(value));
  }
  template <class M>
  static void put(bj::object& out, std::string_view key, const std::optional<M>& value) {
    if (value) out.emplace(key, to_value(*value));
  }
};

}  // namespace pravik::json
