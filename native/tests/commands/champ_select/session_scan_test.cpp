// The session document and the champion id list read straight from their text give what the
// readers of the parsed document give: for the client's documents of every fixture case, and for
// documents of every odd shape the reading rules speak of.
#include "commands/champ_select/session_scan.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <string>

#include "fixture.hpp"
#include "json/scan_impl.hpp"
#include "json/strict.hpp"

namespace pravik::champ_select {
namespace {

SessionDocument from_tree(const std::string& text) {
  auto doc = json::parse_strict(text);
  EXPECT_TRUE(doc.has_value()) << text;
  SessionDocument out;
  if (doc) read_session(*doc, out);
  return out;
}

// Read with one scanner and one document for every text, as the event socket's reader does.
struct Reader {
  json::Scanner scanner;
  SessionScan scan;
  SessionDocument doc;

  SessionDocument read(const std::string& text) {
    scan.start(doc);
    const auto ok = scanner.scan(text, scan);
    EXPECT_TRUE(ok.has_value()) << text;
    EXPECT_TRUE(scan.finished()) << text;
    return doc;
  }
};

TEST(SessionScan, ReadsTheClientsDocumentsAsTheTreeReader) {
  Reader reader;
  for (const char* name : testing::fixture_cases) {
    SCOPED_TRACE(name);
    const auto cases = testing::fixture(name);
    const std::string text = boost::json::serialize(cases.at("session"));
    const SessionDocument doc = reader.read(text);
    EXPECT_EQ(doc, from_tree(text));
    // The rules give the same snapshot from either.
    ChampSelectSnapshot a, b;
    apply_session(doc, a);
    apply_session_value(cases.at("session"), b);
    EXPECT_EQ(a, b);
  }
}

TEST(SessionScan, ReadsEveryShapeAsTheTreeReader) {
  const std::string texts[] = {
      "{}",
      "[]",
      "null",
      "7",
      R"("text")",
      R"({"myTeam":{},"theirTeam":"x","actions":{},"bans":[]})",
      R"({"myTeam":[],"theirTeam":[],"actions":[],"bans":{}})",
      // members and actions that are not objects, groups that are not arrays
      R"({"myTeam":[1,[{"cellId":1}],null,{"cellId":2,"championId":3}],)"
      R"("actions":[{"id":1},[2,[{"id":3}],{"id":4,"type":"pick"}],"x",[]]})",
      // members read by their rules: only integers, only texts, 64-bit values kept
      R"({"localPlayerCellId":4294967297,"myTeam":[{"cellId":4294967297,"championId":1.0,)"
      R"("championPickIntent":"5","spell1Id":18446744073709552000,"spell2Id":-4,)"
      R"("assignedPosition":null},{"cellId":3,"assignedPosition":"utility",)"
      R"("championId":9223372036854775807}]})",
      // the flags: only true and false count, true only where only true matters
      R"({"isSpectating":1,"allowDuplicatePicks":true,"actions":[[{"type":"ban",)"
      R"("completed":"true","isAllyAction":null,"isInProgress":1},{"type":"pick",)"
      R"("completed":false,"isAllyAction":false,"isInProgress":true},{"type":"Pick"}]]})",
      R"({"isSpectating":true,"allowDuplicatePicks":"true"})",
      // ban lists through the id rule, sorted, nested arrays and objects skipped
      R"({"bans":{"myTeamBans":[3,1,3,0,-5,2.0,"4",2147483648,[7],{"a":8},2147483647],)"
      R"("theirTeamBans":{"a":[1]}}})",
      R"({"bans":{"theirTeamBans":[]}})",
      // members of other names and deeper values are passed over whole
      R"({"timer":{"phase":"BAN_PICK","myTeam":[{"cellId":9}]},"myTeam":[{"cellId":1,)"
      R"("cellIdx":2,"extra":{"cellId":3},"championId":4}],"bans":{"bans":{"myTeamBans":[1]}}})",
      // keys given with escapes count as the keys they stand for
      R"({"my\u0054eam":[{"c\u0065llId":5,"assignedPosition":"mi\u0064dle"}]})",
  };
  Reader reader;
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(reader.read(text), from_tree(text));
  }
}

TEST(ChampionIdsScan, ReadsTheListAsTheTreeReader) {
  const std::string texts[] = {
      "[3,1,3,0,-5,2.0,\"4\",2147483648,2147483647]",
      "[]",
      "[[1],{\"a\":2},3]",
      "{}",
      "{\"ids\":[1]}",
      "null",
      "5",
  };
  json::Scanner scanner;
  ChampionIdsScan scan;
  std::optional<std::vector<std::int32_t>> ids;
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    scan.start(ids);
    ASSERT_TRUE(scanner.scan(text, scan).has_value());
    EXPECT_TRUE(scan.finished());
    auto tree = json::parse_strict(text);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(ids, champion_ids(*tree));
  }
}

}  // namespace
}  // namespace pravik::champ_select
