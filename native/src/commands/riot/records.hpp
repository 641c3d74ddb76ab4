/*
 * Pairs plain structs with constexpr json_record overloads that tie each JSON key to a member. An
 * overload is chosen by its json::tag<T> parameter, so a new record needs both the struct and its
 * overload, kept in the same namespace. Records nest through their members: MatchDto holds
 * MatchInfo, which holds the participants, whose perks hold styles and their selections. A key is
 * declared with json::req when it must be present, json::def when the member's default may stand
 * in, and json::opt when its absence has to stay visible.
 */
#pragma once
// The player records of the lookup proxy and of the League Client's summoner answers. Each has one
// set of keys, used both to read a source's body and to write the command's result, so every key
// reaches the page under the name it had at the source. Keys a record does not declare are
// dropped; `MatchParticipant`'s defaulted keys are filled in when missing; an absent
// `gameEndTimestamp` is written as null. Integers are signed 64-bit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/strict.hpp"

namespace pravik::riot {

// The name and the tag are kept apart, without the "#" that joins them in messages. The puuid is
// what later lookups of the same player are made with.
struct RiotAccount {
  std::string puuid;
  std::string game_name;
  std::string tag_line;
};
// Keys are tied to members by pointer, so renaming a member leaves the JSON alone, while changing
// a key string changes both what is read and what the page receives.
constexpr auto json_record(json::tag<RiotAccount>) {
  return json::record("struct RiotAccount", json::req("puuid", &RiotAccount::puuid),
                      json::req("gameName", &RiotAccount::game_name),
                      json::req("tagLine", &RiotAccount::tag_line));
}

// Read only: its two values go into a SummonerProfile.
struct SummonerResponse {
  std::int64_t summoner_level = 0;
  std::int64_t profile_icon_id = 0;
};
constexpr auto json_record(json::tag<SummonerResponse>) {
  return json::record("struct SummonerResponse",
                      json::req("summonerLevel", &SummonerResponse::summoner_level),
                      json::req("profileIconId", &SummonerResponse::profile_icon_id));
}

// Either parsed whole from a League Client answer or put together from a RiotAccount and a
// SummonerResponse, so it has to fit both sources.
struct SummonerProfile {
  std::string puuid;
  std::string game_name;
  std::string tag_line;
  std::int64_t summoner_level = 0;
  std::int64_t profile_icon_id = 0;
};
// Required means present, not filled: an empty puuid or gameName still parses, which is why
// lcu_get_current_summoner tests those two itself.
constexpr auto json_record(json::tag<SummonerProfile>) {
  return json::record("struct SummonerProfile", json::req("puuid", &SummonerProfile::puuid),
                      json::req("gameName", &SummonerProfile::game_name),
                      json::req("tagLine", &SummonerProfile::tag_line),
                      json::req("summonerLevel", &SummonerProfile::summoner_level),
                      json::req("profileIconId", &SummonerProfile::profile_icon_id));
}

// The search across regions: `region` is the platform id where the player was found.
struct FoundSummoner {
  // The first five fields mirror SummonerProfile without sharing a base, so a change to the
  // profile has to be repeated here and in the key list below.
  std::string puuid;
  std::string game_name;
  std::string tag_line;
  std::int64_t summoner_level = 0;
  std::int64_t profile_icon_id = 0;
  std::string region;
};
constexpr auto json_record(json::tag<FoundSummoner>) {
  return json::record("struct FoundSummoner", json::req("puuid", &FoundSummoner::puuid),
                      json::req("gameName", &FoundSummoner::game_name),
                      json::req("tagLine", &FoundSummoner::tag_line),
                      json::req("summonerLevel", &FoundSummoner::summoner_level),
                      json::req("profileIconId", &FoundSummoner::profile_icon_id),
                      json::req("region", &FoundSummoner::region));
}

// One entry of a player's ranked list. Nothing here fixes the order of that list, so find an entry
// by its queue type, not by its position.
struct RankedEntry {
  std::string queue_type;
  std::string tier;
  std::string rank;
  std::int64_t league_points = 0;
  std::int64_t wins = 0;
  std::int64_t losses = 0;
  bool inactive = false;
  bool hot_streak = false;
};
// All eight keys are required. The zero and false initialisers of the members do not make a key
// optional; only json::def would do that.
constexpr auto json_record(json::tag<RankedEntry>) {
  return json::record(
      "struct RankedEntry", json::req("queueType", &RankedEntry::queue_type),
      json::req("tier", &RankedEntry::tier), json::req("rank", &RankedEntry::rank),
      json::req("leaguePoints", &RankedEntry::league_points), json::req("wins", &RankedEntry::wins),
      json::req("losses", &RankedEntry::losses), json::req("inactive", &RankedEntry::inactive),
      json::req("hotStreak", &RankedEntry::hot_streak));
}

// A struct for a single number because the source sends objects, such as {"perk": 5}, and not bare
// numbers.
struct PerkSelection {
  std::int64_t perk = 0;
};
constexpr auto json_record(json::tag<PerkSelection>) {
  return json::record("struct PerkSelection", json::req("perk", &PerkSelection::perk));
}

struct PerkStyle {
  std::string description;
  std::int64_t style = 0;
  std::vector<PerkSelection> selections;
};
// The selections are read through PerkSelection's own overload, so one selection without its
// number fails the whole style.
constexpr auto json_record(json::tag<PerkStyle>) {
  return json::record("struct PerkStyle", json::req("description", &PerkStyle::description),
                      json::req("style", &PerkStyle::style),
                      json::req("selections", &PerkStyle::selections));
}

// Primary tree first.
struct Perks {
  // Stays empty when a participant has no perks key, so check the size before taking the first
  // style.
  std::vector<PerkStyle> styles;
};
// The styles key is required once a perks object exists: a participant without perks is accepted,
// but one with "perks": {} is not.
constexpr auto json_record(json::tag<Perks>) {
  return json::record("struct Perks", json::req("styles", &Perks::styles));
}

// 31 keys. `riotIdTagline` is spelled with a lower-case l, as the source spells it.
struct MatchParticipant {
  std::string puuid;
  // This name and the two Riot ID parts below are defaulted separately, so one or all of them may
  // be empty. The puuid is the required identifier.
  std::string summoner_name;
  std::string riot_id_game_name;
  std::string riot_id_tagline;
  std::int64_t champion_id = 0;
  std::string champion_name;
  std::string team_position;
  std::string individual_position;
  bool game_ended_in_early_surrender = false;
  std::int64_t champ_level = 0;
  std::int64_t team_id = 0;
  bool win = false;
  std::int64_t kills = 0;
  std::int64_t deaths = 0;
  std::int64_t assists = 0;
  std::int64_t total_minions_killed = 0;
  std::int64_t neutral_minions_killed = 0;
  // The source numbers its item keys, hence seven members instead of a vector. A missing key and a
  // slot sent as 0 both end up as 0 and cannot be told apart.
  std::int64_t item0 = 0;
  std::int64_t item1 = 0;
  std::int64_t item2 = 0;
  std::int64_t item3 = 0;
  std::int64_t item4 = 0;
  std::int64_t item5 = 0;
  std::int64_t item6 = 0;
  std::int64_t summoner1_id = 0;
  std::int64_t summoner2_id = 0;
  std::int64_t role_bound_item = 0;
  Perks perks;
  std::int64_t vision_score = 0;
  std::int64_t total_damage_dealt_to_champions = 0;
  std::int64_t gold_earned = 0;
};
// Eight keys are required: the puuid, the champion's id and name, the team, the result, and kills,
// deaths and assists. The other 23 fall back to the member's default, so their zeros, empty
// strings and false may mean "not sent". Turning one of them into json::req would make matches
// that lack the key fail to parse.
constexpr auto json_record(json::tag<MatchParticipant>) {
  using P = MatchParticipant;
  return json::record(
      "struct MatchParticipant", json::req("puuid", &P::puuid),
      json::def("summonerName", &P::summoner_name),
      json::def("riotIdGameName", &P::riot_id_game_name),
      json::def("riotIdTagline", &P::riot_id_tagline), json::req("championId", &P::champion_id),
      json::req("championName", &P::champion_name), json::def("teamPosition", &P::team_position),
      json::def("individualPosition", &P::individual_position),
      json::def("gameEndedInEarlySurrender", &P::game_ended_in_early_surrender),
      json::def("champLevel", &P::champ_level), json::req("teamId", &P::team_id),
      json::req("win", &P::win), json::req("kills", &P::kills), json::req("deaths", &P::deaths),
      json::req("assists", &P::assists), json::def("totalMinionsKilled", &P::total_minions_killed),
      json::def("neutralMinionsKilled", &P::neutral_minions_killed), json::def("item0", &P::item0),
      json::def("item1", &P::item1), json::def("item2", &P::item2), json::def("item3", &P::item3),
      json::def("item4", &P::item4), json::def("item5", &P::item5), json::def("item6", &P::item6),
      json::def("summoner1Id", &P::summoner1_id), json::def("summoner2Id", &P::summoner2_id),
      json::def("roleBoundItem", &P::role_bound_item), json::def("perks", &P::perks),
      json::def("visionScore", &P::vision_score),
      json::def("totalDamageDealtToChampions", &P::total_damage_dealt_to_champions),
      json::def("goldEarned", &P::gold_earned));
}

// The participants here are plain strings, unlike the full records under the same key in
// MatchInfo.
struct MatchMetadata {
  std::string match_id;
  std::vector<std::string> participants;
};
constexpr auto json_record(json::tag<MatchMetadata>) {
  return json::record("struct MatchMetadata", json::req("matchId", &MatchMetadata::match_id),
                      json::req("participants", &MatchMetadata::participants));
}

// The participants are parsed as part of the match, so a single participant lacking a required key
// fails the match as a whole.
struct MatchInfo {
  std::int64_t game_duration = 0;
  std::string game_mode;
  std::string game_type;
  std::int64_t queue_id = 0;
  std::int64_t game_creation = 0;
  std::optional<std::int64_t> game_end_timestamp;  // milliseconds since the epoch; null when none
  std::vector<MatchParticipant> participants;
};
// The end timestamp is the one json::opt key: with json::def a missing value would turn into 0,
// which reads as a real date in 1970.
constexpr auto json_record(json::tag<MatchInfo>) {
  return json::record("struct MatchInfo", json::req("gameDuration", &MatchInfo::game_duration),
                      json::req("gameMode", &MatchInfo::game_mode),
                      json::req("gameType", &MatchInfo::game_type),
                      json::req("queueId", &MatchInfo::queue_id),
                      json::req("gameCreation", &MatchInfo::game_creation),
                      json::opt("gameEndTimestamp", &MatchInfo::game_end_timestamp),
                      json::req("participants", &MatchInfo::participants));
}

// Mirrors the source's two-part layout, so the page finds the match id under metadata and the game
// itself under info.
struct MatchDto {
  MatchMetadata metadata;
  MatchInfo info;
};
constexpr auto json_record(json::tag<MatchDto>) {
  return json::record("struct MatchDto", json::req("metadata", &MatchDto::metadata),
                      json::req("info", &MatchDto::info));
}

struct Alias {
  std::string game_name;
  std::string tag_line;
};
constexpr auto json_record(json::tag<Alias>) {
  return json::record("struct Alias", json::req("gameName", &Alias::game_name),
                      json::req("tagLine", &Alias::tag_line));
}

// The League Client's alias lookup answer; read only, for its puuid.
struct LcuAlias {
  Alias alias;
  std::string puuid;
};
// The alias object is required although only the puuid is used, so an answer without it fails
// before the summoner request is made.
constexpr auto json_record(json::tag<LcuAlias>) {
  return json::record("struct LcuAlias", json::req("alias", &LcuAlias::alias),
                      json::req("puuid", &LcuAlias::puuid));
}

}  // namespace pravik::riot
