// The summoner spell list: the document read strictly (a repeated spell keeps the later member,
// undeclared members skipped, the first missing key named, "key" only as text), spells of every
// mode kept, and the command end to end through the fake CDN, with an empty list cached like any
// other and a malformed document failing without a file.
#include "commands/dragon/summoner_spells.hpp"

#include <algorithm>

#include "lists_fixture.hpp"

namespace pravik::dragon::test {
namespace {

using Spells = std::vector<SummonerSpellInfo>;

// Takes the members of "data" without the braces around them, so "" gives a document with an empty
// "data" object. The "type" and "version" members are not declared by the reader and are there to
// be skipped, as in a real document.
std::string spell_document(std::string_view data) {
  return R"({"type":"summoner","version":"14.23.1","data":{)" + std::string(data) + "}}";
}

// Spells are compared as values, their order included, after the same two steps as in the command:
// a strict parse into SpellResponse and summoner_spell_list over it.
TEST(SpellDocument, ReadsEverySpellOfEveryMode) {
  struct Case {
    std::string_view what;
    std::string document;
    Spells spells;
  };
  // The expected spells are listed as key, id, name, description, modes. In the repeated-name case
  // both spells sit under "S", and only the later one, key "2", remains. That holds for the names
  // inside "data", which are free; a repeated declared member is refused, as the next test shows.
  const Case cases[] = {
      {"undeclared members skipped whatever they hold, the member name dropped",
       spell_document(
           R"("SummonerFlash":{"id":"SummonerFlash","name":"Flash","description":"Blink.",)"
           R"("tooltip":"{{ x }}","cooldown":[300],"effect":[null,[0]],"vars":[],"key":"4",)"
           R"("summonerLevel":7,"modes":["CLASSIC","ARAM","CHERRY"],"image":{"full":"f.png"}})"),
       {{"4", "SummonerFlash", "Flash", "Blink.", {"CLASSIC", "ARAM", "CHERRY"}}}},
      {"spells of one mode and of none",
       spell_document(R"("A":{"key":"32","id":"SummonerSnowball","name":"Mark","description":"d",)"
                      R"("modes":["ARAM"]},"B":{"key":"54","id":"Summoner_UltBookPlaceholder",)"
                      R"("name":"Placeholder","description":"","modes":[]})"),
       {{"32", "SummonerSnowball", "Mark", "d", {"ARAM"}},
        {"54", "Summoner_UltBookPlaceholder", "Placeholder", "", {}}}},
      {"the same member name twice keeps the later one",
       spell_document(R"("S":{"key":"1","id":"Old","name":"n","description":"d","modes":[]},)"
                      R"("S":{"key":"2","id":"New","name":"n","description":"d","modes":["URF"]})"),
       {{"2", "New", "n", "d", {"URF"}}}},
      {"other top-level members are skipped",
       R"({"groups":[{"id":"x"}],"data":{},"tree":null})",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = json::parse<SpellResponse>(c.document);
    ASSERT_TRUE(document) << document.error();
    // The parsed document is given up here; summoner_spell_list may take the texts out of it.
    EXPECT_EQ(summoner_spell_list(std::move(*document)), c.spells);
  }
}

// Every case has a single spell at most, and its one fault must refuse the document instead of
// leaving the spell out of the list.
TEST(SpellDocument, AnyBadSpellRefusesTheWholeDocument) {
  struct Case {
    std::string document;
    std::string_view reason;
  };
  // A numeric key is refused even though the text "4" is accepted, and an empty description is
  // fine where null is not. The last two cases are about the top level: "data" must be there, and
  // only once.
  const Case cases[] = {
      {spell_document(R"("S":{"key":"4","id":"F","name":"n","description":"d"})"),
       "missing field `modes`"},
      // The first missing key in declared order: key, id, name, description, modes.
      {spell_document(R"("S":{"modes":[]})"), "missing field `key`"},
      {spell_document(R"("S":{"key":"4","description":"d","modes":[]})"), "missing field `id`"},
      {spell_document(R"("S":{"key":"4","id":"F","modes":[]})"), "missing field `name`"},
      {spell_document(R"("S":{"key":4,"id":"F","name":"n","description":"d","modes":[]})"),
       "invalid type: integer `4`, expected a string"},
      {spell_document(R"("S":{"key":"4","id":"F","name":"n","description":null,"modes":[]})"),
       "invalid type: null, expected a string"},
      {spell_document(R"("S":{"key":"4","id":"F","name":"n","description":"d","modes":[1]})"),
       "invalid type: integer `1`, expected a string"},
      {spell_document(R"("S":{"key":"4","id":"F","name":"n","description":"d","modes":"ARAM"})"),
       "invalid type: string \"ARAM\", expected a sequence"},
      {spell_document(
           R"("S":{"key":"4","key":"5","id":"F","name":"n","description":"d","modes":[]})"),
       "duplicate field `key`"},
      {spell_document(R"("S":null)"), "invalid type: null, expected struct SummonerSpellInfo"},
      {R"({"type":"summoner"})", "missing field `data`"},
      {R"({"data":{},"data":{}})", "duplicate field `data`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    // reason() leaves out the position, so the expected texts do not depend on where in the
    // document the fault is.
    EXPECT_EQ(reason<SpellResponse>(c.document), c.reason);
  }
}

// As with the runes, the recorded version already matches the CDN's, so the versioned cache starts
// empty and stays in place between the calls of a test.
class SpellList : public ListTest {
 protected:
  fs::path spells_path() const { return root_ / summoner_spells_file; }
  // Contains the version SetUp records; the two must change together.
  static constexpr std::string_view document_path = "/cdn/14.23.1/data/en_US/summoner.json";
};

// Follows one answer through all its places: the command's text, the file, the parsed list, and
// the second call.
TEST_F(SpellList, DownloadedOnceStoredAndThenServedFromTheFile) {
  auto state = make_state();
  const std::string first = call(dd_get_summoner_spells(*state, runtime()));
  ASSERT_FALSE(first.starts_with("error")) << first;
  EXPECT_EQ(read(spells_path()), first);
  // The "-v3" is part of the stored name and is written out here, so a change of
  // summoner_spells_file has to be made knowingly in both places.
  EXPECT_EQ(versioned_tree(),
            (std::vector<std::string>{"ddragon/versioned/",
                                      "ddragon/versioned/summoner_spells-v3.json=" + first}));

  auto spells = json::parse<Spells>(first);
  ASSERT_TRUE(spells) << spells.error();
  ASSERT_EQ(spells->size(), 12u);
  // Returns a copy of the spell, so the checks below can read a member straight from the result.
  const auto find = [&](std::string_view id) {
    return *std::find_if(spells->begin(), spells->end(), [&](const auto& s) { return s.id == id; });
  };
  EXPECT_EQ(find("SummonerFlash"),
            (SummonerSpellInfo{"4",
                               "SummonerFlash",
                               "Flash",
                               "Flash: a summoner spell made for the tests. Cooldown 300 seconds.",
                               {"ARAM", "CLASSIC", "URF", "ARSR", "ONEFORALL", "CHERRY"}}));
  EXPECT_EQ(find("SummonerSnowball").modes, std::vector<std::string>{"ARAM"});
  EXPECT_EQ(find("SummonerCherryFlash").modes, std::vector<std::string>{"CHERRY"});
  EXPECT_EQ(find("SummonerCherryFlash").key, "2202");
  EXPECT_EQ(find("Summoner_UltBookPlaceholder").name, "Placeholder");
  // The parsed comparison above says nothing about member order, so this one looks for the record
  // as written. It searches the whole text because the spell's place in the list does not matter
  // here.
  const std::string_view flash_record =
      R"({"key":"4","id":"SummonerFlash","name":"Flash","description":"Flash: a summoner spell )"
      R"(made for the tests. Cooldown 300 seconds.","modes":["ARAM","CLASSIC","URF","ARSR",)"
      R"("ONEFORALL","CHERRY"]})";
  EXPECT_NE(first.find(flash_record), std::string::npos) << first;

  // The second answer must be the same text, and the count below stays at one, so nothing was
  // downloaded for it.
  EXPECT_EQ(call(dd_get_summoner_spells(*state, runtime())), first);
  EXPECT_EQ(requests(document_path), 1u);
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(SpellList, EmptyListIsCachedLikeAnyOther) {
  // "data" is present but empty, which is a valid document, unlike one without "data".
  override_path(document_path, {{"status", 200}, {"body", bj::object{{"data", bj::object{}}}}});
  auto state = make_state();
  EXPECT_EQ(call(dd_get_summoner_spells(*state, runtime())), "[]");
  EXPECT_EQ(read(spells_path()), "[]");
  // The stored "[]" must count as a filled cache. If an empty list were taken for a missing one,
  // this call would download again and the count below would be 2.
  EXPECT_EQ(call(dd_get_summoner_spells(*state, runtime())), "[]");
  EXPECT_EQ(requests(document_path), 1u);
}

TEST_F(SpellList, MalformedDocumentFailsAndStoresNothing) {
  // The only spell lacks `modes`; everything else in the document is good.
  const std::string body =
      R"({"data":{"SummonerFlash":{"key":"4","id":"SummonerFlash","name":"Flash",)"
      R"("description":"d"}}})";
  override_path(document_path, {{"status", 200}, {"bodyText", body}});
  auto state = make_state();
  const std::string expected =
      parse_failure<SpellResponse>("summoner spells", ddragon_url(document_path), body);
  // Guards the expectation itself: parse_failure would put "<read>" into the text if the body were
  // readable, and this makes sure that it names the real reason.
  EXPECT_NE(expected.find("missing field `modes`"), std::string::npos) << expected;
  EXPECT_EQ(call(dd_get_summoner_spells(*state, runtime())), "error: " + expected);
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_summoner_spells", expected}}));
  EXPECT_EQ(versioned_tree(), std::vector<std::string>{});

  // The first override is removed before the next one is set, so only the 404 answer is in force.
  ASSERT_TRUE(fake().control("DELETE", "/override"));
  // The expected failure is the one for an unreadable body, not one naming the status 404: an
  // error page is recognised by not being the document.
  override_path(document_path, {{"status", 404}, {"bodyText", "<html>Not Found</html>"}});
  EXPECT_EQ(call(dd_get_summoner_spells(*state, runtime())),
            "error: " + parse_failure<SpellResponse>("summoner spells", ddragon_url(document_path),
                                                     "<html>Not Found</html>"));
  // Checked again because the second failure took a different answer through the same command.
  EXPECT_EQ(versioned_tree(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pravik::dragon::test
