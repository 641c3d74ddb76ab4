// The player records: read strictly from a source's body, written with every key in declared
// order.
#include "commands/riot/records.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pravik::riot {
namespace {

// The eight keys a participant must have.
constexpr std::string_view minimal_participant =
    R"({"puuid":"p-1","championId":103,"championName":"Ahri","teamId":100,"win":true,)"
    R"("kills":7,"deaths":2,"assists":9})";

// Puts further members in front of the closing brace. `extra` must hold at least one member and no
// comma at either end, or the result is not valid JSON. The minimal text has 110 characters before
// its brace, so with the added comma `extra` starts at column 112, which is where the columns in
// the failure cases come from.
std::string participant_with(std::string_view extra) {
  std::string text(minimal_participant);
  text.pop_back();
  text += ",";
  text += extra;
  text += "}";
  return text;
}

// The minimal participant with one of its members written differently.
std::string participant_replacing(std::string_view member, std::string_view replacement) {
  // `member` must occur in the minimal text exactly as written there: if find() returns npos,
  // replace() throws std::out_of_range.
  std::string text(minimal_participant);
  text.replace(text.find(member), member.size(), replacement);
  return text;
}

TEST(Records, ParticipantWithOnlyItsRequiredKeysIsWrittenWithAll31) {
  auto p = json::parse<MatchParticipant>(minimal_participant);
  ASSERT_TRUE(p) << p.error();
  // The 23 keys that the source left out are written with their defaults: empty texts, 0, false,
  // and a perks object with an empty styles list. The reader of the output can therefore rely on
  // all 31 being present.
  EXPECT_EQ(json::to_text(*p),
            R"({"puuid":"p-1","summonerName":"","riotIdGameName":"","riotIdTagline":"",)"
            R"("championId":103,"championName":"Ahri","teamPosition":"","individualPosition":"",)"
            R"("gameEndedInEarlySurrender":false,"champLevel":0,"teamId":100,"win":true,)"
            R"("kills":7,"deaths":2,"assists":9,"totalMinionsKilled":0,"neutralMinionsKilled":0,)"
            R"("item0":0,"item1":0,"item2":0,"item3":0,"item4":0,"item5":0,"item6":0,)"
            R"("summoner1Id":0,"summoner2Id":0,"roleBoundItem":0,"perks":{"styles":[]},)"
            R"("visionScore":0,"totalDamageDealtToChampions":0,"goldEarned":0})");
}

TEST(Records, KeysAreWrittenInDeclaredOrderWhateverTheSourceOrder) {
  // The source starts with profileIconId, which is written last. The undeclared "extra", with its
  // nested array, is skipped whole and does not come back in the output.
  auto profile = json::parse<SummonerProfile>(
      R"({"profileIconId":29,"tagLine":"NA1","extra":{"a":[1,null]},"summonerLevel":64,)"
      R"("gameName":"Quiet Tide","puuid":"q"})");
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(json::to_text(*profile),
            R"({"puuid":"q","gameName":"Quiet Tide","tagLine":"NA1","summonerLevel":64,)"
            R"("profileIconId":29})");
}

TEST(Records, ParticipantReadsItsValuesAndDropsUndeclaredKeys) {
  // The two spellings of the tag line differ in one capital. Keys are matched exactly, so they do
  // not count as duplicates and the one with the capital L is dropped like any other undeclared
  // key. Undeclared keys inside perks are dropped as well.
  auto p = json::parse<MatchParticipant>(participant_with(
      R"("riotIdTagLine":"upper L","riotIdTagline":"EUW","challenges":{"kda":2.5},)"
      R"("perks":{"statPerks":{"defense":5011},"styles":[{"description":"primaryStyle",)"
      R"("style":8100,"selections":[{"perk":8112,"var1":0},{"perk":8143}]}]},)"
      R"("item6":3340,"goldEarned":-1)"));
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->riot_id_tagline, "EUW");  // riotIdTagLine is not its key
  ASSERT_EQ(p->perks.styles.size(), 1u);
  EXPECT_EQ(p->perks.styles[0].style, 8100);
  ASSERT_EQ(p->perks.styles[0].selections.size(), 2u);
  EXPECT_EQ(p->perks.styles[0].selections[1].perk, 8143);
  EXPECT_EQ(p->item6, 3340);
  // Numbers are taken as they come: a negative amount is not refused.
  EXPECT_EQ(p->gold_earned, -1);

  auto upper_only = json::parse<MatchParticipant>(participant_with(R"("riotIdTagLine":"x")"));
  ASSERT_TRUE(upper_only) << upper_only.error();
  // With just the other spelling present the record still reads, and the tag line keeps its
  // default, the empty text.
  EXPECT_EQ(upper_only->riot_id_tagline, "");
}

// The failure text of a read, or "read".
template <class T>
std::string outcome(std::string_view body) {
  // Being a template with one signature, it lets the table below hold readers of different record
  // types as plain function pointers.
  auto r = json::parse<T>(body);
  return r ? std::string("read") : r.error();
}

TEST(Records, FailuresNameTheReasonLineAndColumn) {
  struct Case {
    std::string body;
    std::string (*read)(std::string_view);
    std::string expected;
  };
  const auto participant = outcome<MatchParticipant>;
  const auto account = outcome<RiotAccount>;
  // The column is that of the last character read when the fault shows. For "perks":null, which
  // starts at column 112, the null takes columns 120 to 123. A missing key shows at the closing
  // brace of its object. 9223372036854775808 is one more than the largest i64, so it is an invalid
  // value and not an invalid type.
  const Case cases[] = {
      // The first missing key in declared order is named: teamId before win.
      {R"({"puuid":"p","championId":1,"championName":"A","kills":0,"deaths":0,"assists":0})",
       participant, "missing field `teamId` at line 1 column 80"},
      {participant_with(R"("perks":{})"), participant,
       "missing field `styles` at line 1 column 121"},
      {participant_with(R"("perks":null)"), participant,
       "invalid type: null, expected struct Perks at line 1 column 123"},
      // A key with a default still refuses null.
      {participant_with(R"("summonerName":null)"), participant,
       "invalid type: null, expected a string at line 1 column 130"},
      {participant_replacing(R"("kills":7)", R"("kills":3.0)"), participant,
       "invalid type: floating point `3.0`, expected i64 at line 1 column 89"},
      {participant_replacing(R"("assists":9)", R"("assists":9223372036854775808)"), participant,
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 128"},
      // Duplicates are refused even with equal values.
      {participant_with(R"("kills":7)"), participant,
       "duplicate field `kills` at line 1 column 118"},
      {"{\"puuid\":\"a\",\n  \"gameName\":\"b\",\n  \"tagline\":\"c\"}", account,
       "missing field `tagLine` at line 3 column 16"},
      // An undeclared member may hold anything, but it must be JSON.
      {R"({"puuid":"a","gameName":"b","tagLine":"c","other":[1,}]})", account,
       "expected value at line 1 column 54"},
      {R"({"puuid":"a","gameName":"b","tagLine":"c"} x)", account,
       "trailing characters at line 1 column 44"},
      {"", account, "EOF while parsing a value at line 1 column 0"},
      {R"(["a","b","c"])", account,
       "invalid type: a sequence, expected struct RiotAccount at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.body), c.expected) << c.body;
}

TEST(Records, EndTimestampIsNullWhenMissingOrNull) {
  // Left without its closing brace, so that each case can add its own member, beginning with a
  // comma, before the brace goes on.
  const std::string head =
      R"({"gameDuration":1800,"gameMode":"CLASSIC","gameType":"MATCHED_GAME","queueId":420,)"
      R"("gameCreation":1732000000000,"participants":[])";
  const std::string written_head =
      R"({"gameDuration":1800,"gameMode":"CLASSIC","gameType":"MATCHED_GAME","queueId":420,)"
      R"("gameCreation":1732000000000,"gameEndTimestamp":)";
  struct Case {
    std::string extra;
    std::string written;
  };
  const Case cases[] = {
      {"", "null"},
      {R"(,"gameEndTimestamp":null)", "null"},
      {R"(,"gameEndTimestamp":1732001860000)", "1732001860000"},
  };
  // The end time follows the participants in the source but is written before them, and the key is
  // there even when the source had none. Unlike the keys with a default, this one accepts null.
  for (const auto& c : cases) {
    auto info = json::parse<MatchInfo>(head + c.extra + "}");
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(json::to_text(*info), written_head + c.written + R"(,"participants":[]})");
  }
  // Null is the only value besides an integer that passes here; a text is refused. The head has
  // 128 characters, the comma, key and colon take 20 more, and "soon" with its quotes ends at
  // column 154.
  auto text = json::parse<MatchInfo>(head + R"(,"gameEndTimestamp":"soon"})");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "invalid type: string \"soon\", expected i64 at line 1 column 154");
}

TEST(Records, ListsReadWholeOrNotAtAll) {
  // Blanks around and inside the brackets are allowed, and an empty list is a success.
  auto empty = json::parse<std::vector<RankedEntry>>(" [ ] ");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(json::to_text(*empty), "[]");

  const std::string good =
      R"({"queueType":"RANKED_SOLO_5x5","tier":"GOLD","rank":"IV","leaguePoints":47,)"
      R"("wins":81,"losses":74,"inactive":false,"hotStreak":true,"veteran":false})";
  auto two = json::parse<std::vector<RankedEntry>>("[" + good + "," + good + "]");
  ASSERT_TRUE(two) << two.error();
  ASSERT_EQ(two->size(), 2u);
  // The undeclared "veteran" is gone from the output.
  EXPECT_EQ(json::to_text((*two)[0]),
            R"({"queueType":"RANKED_SOLO_5x5","tier":"GOLD","rank":"IV","leaguePoints":47,)"
            R"("wins":81,"losses":74,"inactive":false,"hotStreak":true})");

  std::string bad = good;
  // Replaces the first "false", which belongs to "inactive"; 5 is its length. Each good entry has
  // 147 characters, so the second one starts at column 150 and its 0 stands at column 258.
  bad.replace(bad.find("false"), 5, "0");
  auto one_bad = json::parse<std::vector<RankedEntry>>("[" + good + "," + bad + "]");
  // The first entry is good, yet the caller gets the error and not a list of one.
  ASSERT_FALSE(one_bad);
  EXPECT_EQ(one_bad.error(), "invalid type: integer `0`, expected a boolean at line 1 column 258");
}

TEST(Records, TextsAreEscapedAsJsonRequiresAndOtherwiseKept) {
  RiotAccount account{.puuid = "q\"\\/", .game_name = "\b\t\n\f\r\x01\x1f", .tag_line = "Ünï ☃"};
  EXPECT_EQ(json::to_text(account),
            R"({"puuid":"q\"\\/","gameName":"\b\t\n\f\r\u0001\u001f","tagLine":"Ünï ☃"})");
  // Reading the text back must give the same bytes, so the escaping loses nothing.
  auto back = json::parse<RiotAccount>(json::to_text(account));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->game_name, account.game_name);
  EXPECT_EQ(back->tag_line, account.tag_line);
}

}  // namespace
}  // namespace pravik::riot
