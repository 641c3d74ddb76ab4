// Champion abilities: icon paths and tooltips cleaned (tables of game markup, whitespace and
// case), the champion document read strictly and turned into five slots (passive text rules,
// key letters, the last spell of a letter winning), and the command end to end through the fake
// mirror: one file per champion, served from the file on the second call, ids of any sign,
// damaged files downloaded again and malformed documents failing without a file.
#include "commands/dragon/champion_abilities.hpp"

#include "lists_fixture.hpp"

namespace pravik::dragon::test {
namespace {

// The rows fix the order of the steps: leading slashes go, letters are lowered, then one
// `lol-game-data/assets/` is taken from the front. The first row shows it: once slashes and prefix
// are gone, `ASSETS/Characters/...` remains, and its own `assets/` stays. The prefix counts only
// at the start and with its closing slash, so `/plugins/...` and `assetsX.png` keep theirs.
// Slashes further in are left alone.
TEST(IconPath, LowerCaseWithoutLeadingSlashesOrTheAssetsPrefix) {
  struct Case {
    std::string_view path;
    std::string_view icon;
  };
  const Case cases[] = {
      {"//LOL-Game-Data/Assets/ASSETS/Characters/Ahri/HUD/Icons2D/Ahri_Q.png",
       "assets/characters/ahri/hud/icons2d/ahri_q.png"},
      {"/lol-game-data/assets/v1/perk-images/Styles/Domination.png",
       "v1/perk-images/styles/domination.png"},
      {"/ASSETS/Characters/Ahri/Ahri_P.png", "assets/characters/ahri/ahri_p.png"},
      {"lol-game-data/assets/", ""},
      {"/lol-game-data/assets/lol-game-data/assets/x.png", "lol-game-data/assets/x.png"},  // once
      {"/plugins/lol-game-data/assets/x.png", "plugins/lol-game-data/assets/x.png"},
      {"lol-game-data/assetsX.png", "lol-game-data/assetsx.png"},
      {"a//B/", "a//b/"},
      {"///", ""},
      {"", ""},
      {"/Ébène/ΣΩ.PNG", "ébène/σω.png"},  // beyond A to Z
  };
  // The path is printed on a mismatch, and EXPECT lets the remaining rows run.
  for (const auto& c : cases) EXPECT_EQ(normalize_cd_icon_path(c.path), c.icon) << c.path;
}

// Three kinds of run are dropped with their contents: `<` to `>`, `@` to `@`, and `{{` to `}}`. A
// run that never closes takes the rest of the text with it. White space is folded over what is
// left, not over the source: `Deals <magicDamage>{{ totaldamage }} magic` leaves a space on both
// sides of the dropped part, and they must come out as one.
TEST(Tooltip, MarkupDroppedAndWhitespaceFolded) {
  struct Case {
    std::string_view text;
    std::string_view clean;
  };
  // Some literals are split after a hex escape because C++ lets such an escape take in every hex
  // digit that follows: `\xa0` directly before `break` would swallow the `b`. In `a {@x@ b` the
  // single brace is kept, `@x@` is dropped and the space before `b` stays, giving `a { b`. In `<a
  // {{>b}}` the tag ends at the first `>`, so `b}}` is plain text.
  const Case cases[] = {
      {"Deals <magicDamage>{{ totaldamage }} magic damage</magicDamage> and <status>stuns"
       "</status> for @StunDuration@ seconds.<br><br><rules>Minions take less.</rules>",
       "Deals magic damage and stuns for seconds.Minions take less."},
      {"two<br>words", "twowords"},  // nothing put where a tag was
      {"  lead\tand\ntrail \r\n", "lead and trail"},
      {"no\xc2\xa0"
       "break\xe2\x80\x83"
       "em\xe3\x80\x80ideographic",
       "no break em ideographic"},
      {"keep\xe2\x80\x8bzero-width", "keep\xe2\x80\x8bzero-width"},  // not white space
      {"cut <unclosed tag and all after", "cut"},
      {"cut @unclosed placeholder <b>x</b>", "cut"},
      {"cut {{ unclosed } placeholder }", "cut"},
      {"a {single} brace", "a {single} brace"},
      {"a {<b>tag</b>", "a {tag"},  // the character after "{" is still handled
      {"end {", "end {"},           // also as the last character
      {"a {@x@ b", "a { b"},
      {"x{{ a }}}y", "x}y"},    // a third brace is an ordinary character
      {"x{{ a } b }}y", "xy"},  // a lone brace inside does not end it
      {"x{{}}y", "xy"},
      {"lone } and > stay", "lone } and > stay"},
      {"<a {{>b}}", "b}}"},  // no rule applies inside a dropped run
      {"@<b>@c", "c"},
      {"a<b><i></i></b>@one@@two@{{x}}b", "ab"},
      {"<b>\n</b>  <br>", ""},  // only markup and white space
      {"", ""},
      {"<script>alert(1)</script>\"quoted\" & 'single'", "alert(1)\"quoted\" & 'single'"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_tooltip_text(c.text), c.clean) << c.text;
}

// Parses a document that the caller expects to be well formed. A parse error is recorded as a test
// failure and an empty value returned, so the table loop goes on to its next row instead of
// reading a result that is not there.
ChampionJson champion(std::string_view document) {
  auto parsed = json::parse<ChampionJson>(document);
  EXPECT_TRUE(parsed) << parsed.error();
  return parsed ? std::move(*parsed) : ChampionJson{};
}

// Pins how optional parts are told apart: a missing or null member becomes a null field, while an
// empty string is a value and is kept. That is why `"description":""` wins over
// `abilityDescription`, but `"description":null` does not.
TEST(ChampionDocument, PassiveAndSpellsFillTheirSlots) {
  const AbilitySlot empty{};
  struct Case {
    std::string_view what;
    std::string_view document;
    // Slots are listed as passive, q, w, e, r, and within a slot as icon, name, description; `{}`
    // stands for five slots with nothing set.
    ChampionAbilities abilities;
  };
  // A later spell replaces the whole slot and is not merged into it: after `q` with an icon and a
  // text, `Q` with only a name leaves icon and description null. A key must be a single slot
  // letter, so `QW` and the empty key fill nothing, and a spell keyed `P` does not reach the
  // passive slot. Cleaning applies to icons and descriptions, not to names, which keep their tags
  // and spaces.
  const Case cases[] = {
      {"no passive, no spells", R"({"spells":[]})", {}},
      {"a null passive", R"({"passive":null,"spells":[]})", {}},
      {"description before abilityDescription, icon and text cleaned",
       R"({"passive":{"name":"P","abilityIconPath":"/lol-game-data/assets/A/P.png",)"
       R"("description":"<b>first</b>","abilityDescription":"second"},"spells":[]})",
       {{"a/p.png", "P", "first"}, empty, empty, empty, empty}},
      {"an empty description is present",
       R"({"passive":{"description":"","abilityDescription":"second"},"spells":[]})",
       {{std::nullopt, std::nullopt, ""}, empty, empty, empty, empty}},
      {"a null description gives way to abilityDescription",
       R"({"passive":{"description":null,"abilityDescription":"  second  "},"spells":[]})",
       {{std::nullopt, std::nullopt, "second"}, empty, empty, empty, empty}},
      {"key letters of either case; the last spell of a letter wins",
       R"({"spells":[{"spellKey":"q","name":"old","abilityIconPath":"/Q.png","description":"x"},)"
       R"({"spellKey":"W","name":"w"},{"spellKey":"e","description":"<i>e</i>"},)"
       R"({"spellKey":"Q","name":"new"}]})",
       {empty,
        {std::nullopt, "new", std::nullopt},
        {std::nullopt, "w", std::nullopt},
        {std::nullopt, std::nullopt, "e"},
        empty}},
      {"other keys are dropped",
       R"({"spells":[{"spellKey":"P","name":"p"},{"spellKey":"","name":"none"},)"
       R"({"spellKey":"QW","name":"two"},{"spellKey":"passive","name":"word"},)"
       R"({"spellKey":"r","name":"R","abilityIconPath":"","description":""}]})",
       {empty, empty, empty, empty, {"", "R", ""}}},
      {"names pass unchanged; undeclared members are skipped",
       R"({"id":103,"skins":[{"id":1}],"passive":{"name":"  <b>N</b> ","x":[null]},)"
       R"("spells":[{"spellKey":"e","name":"E <b>","cooldownCoefficients":[1.5],"ammo":{}}]})",
       {{std::nullopt, "  <b>N</b> ", std::nullopt},
        empty,
        empty,
        {std::nullopt, "E <b>", std::nullopt},
        empty}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(champion_abilities_from(champion(c.document)), c.abilities);
  }
}

// Strictness covers only what the slots are built from: `spells` must be a list and each spell
// needs a string `spellKey`, whereas `passive` may be left out, as the table above shows. Members
// of the wrong type are refused, not converted.
TEST(ChampionDocument, BadDocumentsAreRefused) {
  struct Case {
    std::string_view document;
    std::string_view reason;
  };
  const Case cases[] = {
      {R"({"passive":{}})", "missing field `spells`"},
      {R"({"spells":[{"name":"Q"}]})", "missing field `spellKey`"},
      {R"({"spells":[{"spellKey":null}]})", "invalid type: null, expected a string"},
      {R"({"spells":[{"spellKey":1}]})", "invalid type: integer `1`, expected a string"},
      {R"({"spells":[{"spellKey":"q","name":5}]})", "invalid type: integer `5`, expected a string"},
      {R"({"spells":[{"spellKey":"q","spellKey":"w"}]})", "duplicate field `spellKey`"},
      {R"({"passive":"P","spells":[]})", "invalid type: string \"P\", expected struct Passive"},
      {R"({"spells":{}})", "invalid type: a map, expected a sequence"},
      {"<html><body><h1>404 Not Found</h1></body></html>", "expected value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const std::string got = reason<ChampionJson>(c.document);
    // For the HTML row `expected value` serves as a marker: the exact wording is not compared,
    // only that the result is not `<read>`.
    if (c.reason == "expected value") {
      EXPECT_NE(got, "<read>");
    } else {
      EXPECT_EQ(got, c.reason);
    }
  }
  // The cache file needs all five slots; a slot's own keys may be missing or null.
  EXPECT_EQ(reason<ChampionAbilities>(R"({"passive":{},"q":{},"w":{},"e":{}})"),
            "missing field `r`");
  // Null is accepted for a slot's key, but a number is not taken as text.
  EXPECT_EQ(reason<ChampionAbilities>(R"({"passive":{},"q":{"icon":1},"w":{},"e":{},"r":{}})"),
            "invalid type: integer `1`, expected a string");
}

// The helpers turn one champion id into the forms the tests compare: the path the fake logs, the
// full URL quoted in error texts, and the cache file.
class Abilities : public ListTest {
 protected:
  static std::string mirror_path(std::string_view id) {
    return "/latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/" + std::string(id) +
           ".json";
  }
  // The origin is asked of the running fake, so expected error texts match the address actually
  // used.
  std::string mirror_url(std::string_view id) const {
    return std::string(fake().info().at("origins").at("cdragon").as_string()) + mirror_path(id);
  }
  // The directory is spelled out here, so moving the cache files elsewhere makes these tests fail.
  fs::path file(std::string_view id) const {
    return root_ / "ddragon/versioned/champion-abilities-v3" / (std::string(id) + ".json");
  }
};

TEST_F(Abilities, GameMarkupIsCleanedAndTheFileServedOnTheSecondCall) {
  auto state = make_state();
  const std::string first = call(dd_get_champion_abilities(*state, runtime(), 103));
  const std::string icons = "assets/characters/ahri/hud/icons2d/ahri_";
  // A dropped placeholder takes its number along but not the sign after it, hence the bare `%`
  // here and in the passive's text.
  const std::string spell_text =
      " dealing magic damage and slowing enemies by %. Damage is reduced against minions.";
  const ChampionAbilities ahri{
      {icons + "passive.png", "Ahri's Ember",
       "After three hits, Ahri gains % Move Speed for 2 seconds."},
      {icons + "q.png", "Spark Lance", "Ahri uses Spark Lance," + spell_text},
      {icons + "w.png", "Gale Wall", "Ahri uses Gale Wall," + spell_text},
      {icons + "e.png", "Quick Dash", "Ahri uses Quick Dash," + spell_text},
      {icons + "r.png", "Storm Call", "Ahri uses Storm Call," + spell_text},
  };
  EXPECT_EQ(first, json::to_text(ahri));
  // Both sides of the comparison above depend on the same serializer; this literal start pins the
  // key names and their order independently.
  EXPECT_TRUE(first.starts_with(R"({"passive":{"icon":"assets/characters/ahri/hud/icons2d/)"
                                R"(ahri_passive.png","name":"Ahri's Ember","description":)"))
      << first;
  EXPECT_EQ(read(file("103")), first);
  // The version is looked up before the champion document is requested.
  EXPECT_EQ(requested(), (std::vector<std::string>{"/api/versions.json", mirror_path("103")}));

  // The same text with the request count still at one shows that the second answer came from the
  // file.
  EXPECT_EQ(call(dd_get_champion_abilities(*state, runtime(), 103)), first);
  EXPECT_EQ(requests(mirror_path("103")), 1u);
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(Abilities, AnIdOfAnySignNamesTheFileAndThePath) {
  // Ids are text because they go into the path and the file name; the command itself takes the
  // number. The two ids have separate files, so the second pass cannot be answered from the first
  // one's.
  for (const std::string id : {"-5", "0"}) {
    SCOPED_TRACE(id);
    override_path(
        mirror_path(id),
        {{"status", 200},
         {"body",
          bj::object{{"spells", bj::array{bj::object{{"spellKey", "r"}, {"name", "Ult"}}}}}}});
    auto state = make_state();
    const std::string answer = call(dd_get_champion_abilities(*state, runtime(), std::stoll(id)));
    // Unset slots and fields are written out as null, not omitted, so the answer has the same
    // shape for every champion.
    EXPECT_EQ(answer, R"({"passive":{"icon":null,"name":null,"description":null},)"
                      R"("q":{"icon":null,"name":null,"description":null},)"
                      R"("w":{"icon":null,"name":null,"description":null},)"
                      R"("e":{"icon":null,"name":null,"description":null},)"
                      R"("r":{"icon":null,"name":"Ult","description":null}})");
    EXPECT_EQ(read(file(id)), answer);
    EXPECT_EQ(requests(mirror_path(id)), 1u);
  }
}

// A cached file is parsed and written out anew for the answer, not passed through byte for byte:
// `extra` and `version` vanish, and `"q":{}` comes back with three nulls.
TEST_F(Abilities, CacheFileWithExtraKeysIsServedWithoutThem) {
  write(
      file("103"),
      R"({"passive":{"icon":"p","name":"P","description":"d","extra":1},"q":{},"w":{"name":null},)"
      R"("e":{},"r":{},"version":"old"})");
  auto state = make_state();
  EXPECT_EQ(call(dd_get_champion_abilities(*state, runtime(), 103)),
            R"({"passive":{"icon":"p","name":"P","description":"d"},)"
            R"("q":{"icon":null,"name":null,"description":null},)"
            R"("w":{"icon":null,"name":null,"description":null},)"
            R"("e":{"icon":null,"name":null,"description":null},)"
            R"("r":{"icon":null,"name":null,"description":null}})");
  EXPECT_EQ(requests(mirror_path("103")), 0u);
}

TEST_F(Abilities, DamagedFileIsDownloadedAgain) {
  // Without `r` the whole file is refused, even though the other slots are readable.
  const std::string damaged = R"({"passive":{},"q":{},"w":{},"e":{}})";
  write(file("103"), damaged);
  auto state = make_state();
  // The message gives the bare file name and the parser's own error, so the expected text is built
  // by parsing the same damaged string.
  const std::string message = "cache parse failed for 103.json (" +
                              json::parse<ChampionAbilities>(damaged).error() + "); refetching";
  std::string err;
  const std::string answer = call(dd_get_champion_abilities(*state, runtime(), 103), err);
  // Stop here on an error answer, since the file comparison below would mean nothing.
  ASSERT_FALSE(answer.starts_with("error")) << answer;
  EXPECT_EQ(err, "[dragon] " + message + "\n");
  EXPECT_EQ(reports(), (std::vector<Report>{{"dragon", message}}));
  // The new download has taken the damaged file's place.
  EXPECT_EQ(read(file("103")), answer);
}

TEST_F(Abilities, MalformedDocumentsFailWithoutAFile) {
  // One state serves all three failing calls. Each reaches the mirror because the failure before
  // it stored nothing.
  auto state = make_state();
  // The mirror's error page for a champion it does not have: the status is not looked at.
  const std::string not_found = "<html><body><h1>404 Not Found</h1></body></html>";
  const std::string expected =
      parse_failure<ChampionJson>("champion 999999", mirror_url("999999"), not_found);
  EXPECT_EQ(call(dd_get_champion_abilities(*state, runtime(), 999999)), "error: " + expected);
  // The report carries the command's name and the bare message; the `error: ` prefix appears only
  // in the text that `call` returns.
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_champion_abilities", expected}}));

  // One spell without a key fails the whole document; the good `q` before it is not kept.
  const std::string keyless = R"({"passive":null,"spells":[{"spellKey":"q"},{"name":"W"}]})";
  override_path(mirror_path("103"), {{"status", 200}, {"bodyText", keyless}});
  EXPECT_EQ(call(dd_get_champion_abilities(*state, runtime(), 103)),
            "error: " + parse_failure<ChampionJson>("champion 103", mirror_url("103"), keyless));

  // The earlier override for this path is removed first, so that only the closed connection is in
  // force.
  ASSERT_TRUE(fake().control("DELETE", "/override"));
  override_path(mirror_path("103"), {{"action", "close"}});
  const std::string refused = call(dd_get_champion_abilities(*state, runtime(), 103));
  // Only the start is compared, because the rest describes the transport error.
  EXPECT_TRUE(refused.starts_with("error: Failed to fetch champion 103: ")) << refused;
  // Checked once at the end, this covers all three failures: neither a champion file nor its
  // directory may remain.
  EXPECT_EQ(versioned_tree(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pravik::dragon::test
