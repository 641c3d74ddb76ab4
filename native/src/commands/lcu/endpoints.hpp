#pragma once
// Every League Client REST endpoint the program calls, in one place. The event WebSocket lives at
// "wss://127.0.0.1:{port}/" with the same credentials.
#include <cstdint>
#include <string>
#include <string_view>

namespace pravik::lcu::endpoints {

// Gameflow.
inline constexpr std::string_view gameflow_phase = "/lol-gameflow/v1/gameflow-phase";
inline constexpr std::string_view gameflow_session = "/lol-gameflow/v1/session";

// Champion select.
inline constexpr std::string_view champ_select_session = "/lol-champ-select/v1/session";
inline constexpr std::string_view pickable_champion_ids =
    "/lol-champ-select/v1/pickable-champion-ids";
inline constexpr std::string_view my_selection = "/lol-champ-select/v1/session/my-selection";
std::string champ_select_action(std::int64_t action_id);  // PATCH

// Region and platform.
inline constexpr std::string_view region_locale = "/riotclient/region-locale";
inline constexpr std::string_view platform_id =
    "/lol-platform-config/v1/namespaces/LoginDataPacket/platformId";

// Rune pages.
inline constexpr std::string_view perk_pages = "/lol-perks/v1/pages";  // GET, POST
inline constexpr std::string_view perk_inventory = "/lol-perks/v1/inventory";
inline constexpr std::string_view current_perk_page = "/lol-perks/v1/currentpage";  // PUT page id
std::string perk_page(std::int64_t page_id);                                        // PUT

// Summoners.
inline constexpr std::string_view current_summoner = "/lol-summoner/v1/current-summoner";
// Both values must already be percent-encoded by the caller.
std::string alias_lookup(std::string_view encoded_game_name, std::string_view encoded_tag_line);
// The puuid goes in as the client gave it.
std::string summoner_by_puuid(std::string_view puuid);

// Event names of the WebSocket subscriptions.
inline constexpr std::string_view gameflow_phase_event =
    "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase";
inline constexpr std::string_view champ_select_session_event =
    "OnJsonApiEvent_lol-champ-select_v1_session";
inline constexpr std::string_view pickable_champion_ids_event =
    "OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids";

}  // namespace pravik::lcu::endpoints
