/*
 * Builds the client's request paths that carry an id or a query, by plain concatenation without
 * any escaping.
 */
#include "commands/lcu/endpoints.hpp"

namespace pravik::lcu::endpoints {

std::string champ_select_action(std::int64_t action_id) {
  return "/lol-champ-select/v1/session/actions/" + std::to_string(action_id);
}

std::string perk_page(std::int64_t page_id) {
  return "/lol-perks/v1/pages/" + std::to_string(page_id);
}

// A raw "&" in either value would start a new parameter, so "A&B" has to arrive as "A%26B".
std::string alias_lookup(std::string_view encoded_game_name, std::string_view encoded_tag_line) {
  std::string out = "/lol-summoner/v1/alias/lookup?gameName=";
  out += encoded_game_name;
  out += "&tagLine=";
  out += encoded_tag_line;
  return out;
}

std::string summoner_by_puuid(std::string_view puuid) {
  std::string out = "/lol-summoner/v2/summoners/puuid/";
  out += puuid;
  return out;
}

}  // namespace pravik::lcu::endpoints
