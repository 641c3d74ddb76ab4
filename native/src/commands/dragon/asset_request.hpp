#pragma once
// The image descriptor the page sends to dd_get_asset: one object tagged by "type" with one of
// fifteen kinds, the kind's fields beside the tag, e.g. {"type":"ProfileIcon","icon_id":29}. From a
// descriptor alone follow the image's file in the cache and its download address.
//
// Reading: the tag first ("missing field `type`", "invalid type: ..., expected variant
// identifier", "unknown variant `x`, expected one of `ProfileIcon`, ..."), then the other keys in
// the byte order of their texts, each field strictly (integers only as JSON integers, texts only
// as strings; keys of no field are skipped), then "missing field `...`" for the first field absent
// in declared order. Anything but an object: "invalid type: ..., expected internally tagged enum
// AssetRequest".
//
// Texts are refused where they would leave their place: a NUL byte (it would cut the file name
// short), a "." or ".." piece between slashes (it would move the address out of its folder), and,
// for a text that is the whole file name, one that flattens to nothing (it would name the area
// directory itself).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "commands/dragon/static_data.hpp"
#include "common/result.hpp"
#include "json/strict.hpp"

namespace pravik::dragon {

// A text of a descriptor, for the address as it is (percent-encoded within its slashes) and for
// the file name flattened.
struct AssetText {
  std::string text;
  bool operator==(const AssetText&) const = default;
};

// A text that is the whole file name once flattened.
struct AssetFileName {
  std::string text;
  bool operator==(const AssetFileName&) const = default;
};

// Static-data CDN, versioned: "ddragon/versioned/...".
struct ProfileIcon {
  std::int64_t icon_id = 0;
  bool operator==(const ProfileIcon&) const = default;
};
struct ChampionIcon {
  AssetText champion_key;
  bool operator==(const ChampionIcon&) const = default;
};
struct ItemIcon {
  std::int64_t item_id = 0;
  bool operator==(const ItemIcon&) const = default;
};
struct SummonerSpell {
  AssetText spell_key;
  bool operator==(const SummonerSpell&) const = default;
};
struct ChampionPassive {
  AssetFileName filename;  // extension included
  bool operator==(const ChampionPassive&) const = default;
};
struct ChampionSpellIcon {
  AssetFileName filename;  // extension included
  bool operator==(const ChampionSpellIcon&) const = default;
};
// Static-data CDN without a version: "ddragon/static/...".
struct ChampionSplash {
  AssetText champion_key;
  std::int32_t skin_num = 0;
  bool operator==(const ChampionSplash&) const = default;
};
struct ChampionLoading {
  AssetText champion_key;
  std::int32_t skin_num = 0;
  bool operator==(const ChampionLoading&) const = default;
};
struct RuneIcon {
  AssetFileName rune_path;  // below the CDN's "perk-images/Styles/"
  bool operator==(const RuneIcon&) const = default;
};
// Community mirror: "cdragon/...".
struct CdRankedEmblem {
  AssetText tier;  // any case: lower-cased for the file and the address
  bool operator==(const CdRankedEmblem&) const = default;
};
struct CdRankedMiniCrest {
  AssetText tier;
  bool operator==(const CdRankedMiniCrest&) const = default;
};
struct CdChampionIcon {
  std::int64_t champion_id = 0;
  bool operator==(const CdChampionIcon&) const = default;
};
struct CdChampionSplash {
  std::int64_t champion_id = 0;
  std::int64_t skin_id = 0;
  bool operator==(const CdChampionSplash&) const = default;
};
struct CdChampionTile {
  std::int64_t champion_id = 0;
  std::int64_t skin_id = 0;
  bool operator==(const CdChampionTile&) const = default;
};
struct CdGameAsset {
  AssetFileName path;  // in the mirror's game-data tree, leading "/" optional
  bool operator==(const CdGameAsset&) const = default;
};

using AssetRequest =
    std::variant<ProfileIcon, ChampionIcon, ItemIcon, SummonerSpell, ChampionPassive,
                 ChampionSpellIcon, ChampionSplash, ChampionLoading, RuneIcon, CdRankedEmblem,
                 CdRankedMiniCrest, CdChampionIcon, CdChampionSplash, CdChampionTile, CdGameAsset>;

// The values of "type", in the order of the alternatives.
inline constexpr std::array<std::string_view, 15> asset_kinds = {
    "ProfileIcon",       "ChampionIcon",   "ItemIcon",         "SummonerSpell",  "ChampionPassive",
    "ChampionSpellIcon", "ChampionSplash", "ChampionLoading",  "RuneIcon",       "CdRankedEmblem",
    "CdRankedMiniCrest", "CdChampionIcon", "CdChampionSplash", "CdChampionTile", "CdGameAsset"};
static_assert(asset_kinds.size() == std::variant_size_v<AssetRequest>);

// A descriptor from the object under "asset"; the error is the reason alone.
Result<AssetRequest> read_asset_request(const boost::json::object& object);

// One file name from a text: split at "/" and "\", pieces "", "." and ".." dropped, the rest
// joined with "_". Case, blanks and other characters stay; may be empty.
std::string flatten_path_component(std::string_view text);

// The image's file: root, the kind's area directory, the file name. Never the version.
std::filesystem::path cache_path(const AssetRequest& request, const std::filesystem::path& root);

// Whether the kind belongs to one game-data version (its area is "ddragon/versioned" and its
// address carries the version).
bool is_versioned(const AssetRequest& request);

// Where the image is downloaded: the service and the path on it. Versioned kinds carry the
// version (a text `is_game_version` accepts); texts go in unflattened, each piece between slashes
// percent-encoded, so no text adds a query, a fragment or a line to the request.
struct AssetSource {
  StaticService service;
  std::string path;
  bool operator==(const AssetSource&) const = default;
};
AssetSource remote_source(const AssetRequest& request, std::string_view version);

// The service's origin followed by the path; fails only when an origin override is unusable.
Result<std::string> remote_url(const AssetRequest& request, std::string_view version);

}  // namespace pravik::dragon

namespace pravik::json {

template <>
struct Reader<dragon::AssetText> {
  static bool read(Cursor& c, dragon::AssetText& out);
};

template <>
struct Reader<dragon::AssetFileName> {
  static bool read(Cursor& c, dragon::AssetFileName& out);
};

template <>
struct Reader<dragon::AssetRequest> {
  static bool read(Cursor& c, dragon::AssetRequest& out);
};

}  // namespace pravik::json
