#pragma once
// A champion's passive and four abilities from the community mirror's champion document, through
// the cache-first loader: one file per champion,
// "ddragon/versioned/champion-abilities-v3/{id}.json", dropped with the rest of the versioned cache
// when the game-data version changes (the mirror's path always names "latest"). Icon paths and
// tooltips are cleaned for the page.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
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

// One ability as the page receives it; every key is written, an absent member as null.
struct AbilitySlot {
  std::optional<std::string> icon;  // normalize_cd_icon_path of the document's path
  std::optional<std::string> name;
  std::optional<std::string> description;  // clean_tooltip_text of the tooltip

  bool operator==(const AbilitySlot&) const = default;
};

constexpr auto json_record(json::tag<AbilitySlot>) {
  return json::record("struct AbilitySlot", json::opt("icon", &AbilitySlot::icon),
                      json::opt("name", &AbilitySlot::name),
                      json::opt("description", &AbilitySlot::description));
}

struct ChampionAbilities {
  AbilitySlot passive;
  AbilitySlot q;
  AbilitySlot w;
  AbilitySlot e;
  AbilitySlot r;

  bool operator==(const ChampionAbilities&) const = default;
};

constexpr auto json_record(json::tag<ChampionAbilities>) {
  return json::record("struct ChampionAbilities", json::req("passive", &ChampionAbilities::passive),
                      json::req("q", &ChampionAbilities::q), json::req("w", &ChampionAbilities::w),
                      json::req("e", &ChampionAbilities::e), json::req("r", &ChampionAbilities::r));
}

// The downloaded document, only the members read.
struct Passive {
  std::optional<std::string> name;
  std::optional<std::string> ability_icon_path;
  std::optional<std::string> description;
  std::optional<std::string> ability_description;  // used only without "description"
};

constexpr auto json_record(json::tag<Passive>) {
  return json::record("struct Passive", json::opt("name", &Passive::name),
                      json::opt("abilityIconPath", &Passive::ability_icon_path),
                      json::opt("description", &Passive::description),
                      json::opt("abilityDescription", &Passive::ability_description));
}

struct Spell {
  std::string spell_key;
  std::optional<std::string> name;
  std::optional<std::string> ability_icon_path;
  std::optional<std::string> description;
};

constexpr auto json_record(json::tag<Spell>) {
  return json::record("struct Spell", json::req("spellKey", &Spell::spell_key),
                      json::opt("name", &Spell::name),
                      json::opt("abilityIconPath", &Spell::ability_icon_path),
                      json::opt("description", &Spell::description));
}

struct ChampionJson {
  std::optional<Passive> passive;
  std::vector<Spell> spells;
};

constexpr auto json_record(json::tag<ChampionJson>) {
  return json::record("struct ChampionJson", json::opt("passive", &ChampionJson::passive),
                      json::req("spells", &ChampionJson::spells));
}

// Lower case, every leading "/" gone, then one leading "lol-game-data/assets/" gone.
std::string normalize_cd_icon_path(std::string_view path);

// Tags ("<...>"), "@...@" and "{{...}}" placeholders dropped (an unclosed one drops the rest),
// then the words joined by single spaces (Unicode white space).
std::string clean_tooltip_text(std::string_view text);

// The passive, then each spell in order into the member its key letter names ("Q" or "q", ...;
// the last spell of a letter wins, other keys are dropped); members no spell fills stay empty.
ChampionAbilities champion_abilities_from(const ChampionJson& document);

// "ddragon/versioned/champion-abilities-v3/{id}.json".
std::filesystem::path champion_abilities_file(std::int64_t champion_id);

// GET /latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/{id}.json on the mirror
// ("Failed to fetch champion {id}: {}", "Failed to parse champion {id}: {}"), read whatever the
// status.
boost::asio::awaitable<Result<ChampionAbilities>> fetch_champion_abilities(
    net::HttpClient client, std::int64_t champion_id);

boost::asio::awaitable<Result<ChampionAbilities>> load_champion_abilities(DragonStateWrapper& state,
                                                                          net::Runtime& runtime,
                                                                          std::int64_t champion_id);

}  // namespace pravik::dragon
