/*
 * Reduces a champion document to cleaned icon paths, names and tooltips for the passive and four
 * abilities. The loader runs the fetch on a cache miss, and the fetch converts the document before
 * returning it. The cache file therefore holds the cleaned result, so a change to the cleaning
 * rules does not reach files already cached.
 */
#include "commands/dragon/champion_abilities.hpp"

#include <utility>

#include "commands/dragon/cached_json.hpp"
#include "commands/dragon/download.hpp"
#include "common/lower_case.hpp"
#include "common/utf8.hpp"

namespace pravik::dragon {

namespace {

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Tags and placeholders out, nothing put in their place.
std::string strip_markup(std::string_view text) {
  // "<b>Deals</b> @Dmg@ {{ x }}damage" becomes "Deals  damage", with both blanks kept for
  // join_words to fold. With no blank around a tag the words merge: "one<br>two" gives "onetwo".
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t last = 0;  // the last character of a dropped run
    if (text[i] == '<') {
      last = text.find('>', i + 1);
    } else if (text[i] == '@') {
      last = text.find('@', i + 1);
    } else if (text.substr(i, 2) == "{{") {
      last = text.find("}}", i + 2);
      // The search finds the first closing brace, and the step moves to the second: for "{{x}}", 3
      // becomes 4. Without the check, npos would wrap to 0, hiding the unclosed placeholder and
      // sending the scan back to index 1.
      if (last != std::string_view::npos) ++last;
    } else {
      out += text[i++];
      continue;
    }
    if (last == std::string_view::npos) break;  // never closed: the rest goes too
    i = last + 1;
  }
  return out;
}

std::string join_words(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A space is written just before the next word, so leading and trailing white space leaves
  // nothing behind: "  a   b " gives "a b".
  bool gap = false;  // white space since the last word
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = utf8::sequence_length(text, i);
    bool space = false;
    // A zero length would keep the loop on the same byte for good.
    if (length == 0) {
      length = 1;  // a byte that is not UTF-8 belongs to a word
    } else {
      space = is_white_space(utf8::decode(text, i, length));
    }
    if (space) {
      gap = true;
    } else {
      if (gap && !out.empty()) out += ' ';
      gap = false;
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

// An absent path stays absent, so the page gets null rather than an empty string.
std::optional<std::string> icon_of(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return normalize_cd_icon_path(*path);
}

std::optional<std::string> tooltip_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return clean_tooltip_text(*text);
}

// The pointer reaches into the caller's object; null tells the caller to skip the spell.
AbilitySlot* slot_for(ChampionAbilities& abilities, std::string_view key) {
  if (key == "Q" || key == "q") return &abilities.q;
  if (key == "W" || key == "w") return &abilities.w;
  if (key == "E" || key == "e") return &abilities.e;
  if (key == "R" || key == "r") return &abilities.r;
  return nullptr;
}

// The mirror's path names no version, so the fetch ignores the one the loader hands it.
auto fetch_for(std::int64_t champion_id) {
  // The id is captured by value because this lambda outlives the call that made it. It is a plain
  // function returning the fetch's awaitable, not a coroutine, so the awaitable does not depend on
  // the captures.
  return [champion_id](net::HttpClient client, const std::string& /*version*/) {
    return fetch_champion_abilities(std::move(client), champion_id);
  };
}

}  // namespace

std::string normalize_cd_icon_path(std::string_view path) {
  constexpr std::string_view prefix = "lol-game-data/assets/";
  // Lowering comes first so that the prefix matches in any letter case:
  // "/LOL-game-data/assets/v1/Q.PNG" gives "v1/q.png". The view below points into this string,
  // hence the copy on return.
  const std::string lower = lower_case(path);
  std::string_view rest = lower;
  while (rest.starts_with('/')) rest.remove_prefix(1);
  if (rest.starts_with(prefix)) rest.remove_prefix(prefix.size());
  return std::string(rest);
}

std::string clean_tooltip_text(std::string_view text) {
  // Joining has to come second, since dropped markup leaves runs of blanks behind.
  return join_words(strip_markup(text));
}

ChampionAbilities champion_abilities_from(const ChampionJson& document) {
  ChampionAbilities abilities;
  if (document.passive) {
    const Passive& passive = *document.passive;
    abilities.passive.icon = icon_of(passive.ability_icon_path);
    abilities.passive.name = passive.name;
    // Presence decides, not content: an empty description is still taken over ability_description.
    abilities.passive.description =
        tooltip_of(passive.description ? passive.description : passive.ability_description);
  }
  for (const auto& spell : document.spells) {
    AbilitySlot* slot = slot_for(abilities, spell.spell_key);
    if (slot == nullptr) continue;
    // All three members are overwritten, so a repeated key also replaces earlier text with null
    // where the later spell lacks it.
    slot->icon = icon_of(spell.ability_icon_path);
    slot->name = spell.name;
    slot->description = tooltip_of(spell.description);
  }
  return abilities;
}

std::filesystem::path champion_abilities_file(std::int64_t champion_id) {
  return std::filesystem::path("ddragon/versioned/champion-abilities-v3") /
         (std::to_string(champion_id) + ".json");
}

boost::asio::awaitable<Result<ChampionAbilities>> fetch_champion_abilities(
    net::HttpClient client, std::int64_t champion_id) {
  auto document = co_await fetch_document<ChampionJson>(std::move(client), StaticService::cdragon,
                                                        paths::champion(champion_id),
                                                        "champion " + std::to_string(champion_id));
  if (!document) co_return std::move(document).take_error();
  co_return champion_abilities_from(*document);
}

boost::asio::awaitable<Result<ChampionAbilities>> load_champion_abilities(
    DragonStateWrapper& state, net::Runtime& runtime, std::int64_t champion_id) {
  co_return co_await load_cached<ChampionAbilities>(
      state, runtime, champion_abilities_file(champion_id), fetch_for(champion_id));
}

}  // namespace pravik::dragon
