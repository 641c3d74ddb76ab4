// The telemetry copy of an error text: only whole segments and query values are cut.
#include "commands/riot/redact.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pravik::riot {
namespace {

TEST(RedactValues, CutsWholeSegmentsAndQueryValuesOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> values;
    std::string expected;
  };
  const Case cases[] = {
      {"error sending request for url (https://127.0.0.1:9/v1/account/by-riot-id/Blue%20Fox/EUW): "
       "connect failed: Connection refused",
       {"Blue%20Fox", "EUW"},
       "error sending request for url (https://127.0.0.1:9/v1/account/by-riot-id/<redacted>/"
       "<redacted>): connect failed: Connection refused"},
      // A tag that is part of the region segment, or of a longer name, stays.
      {"for url (https://h/v1/summoner/by-puuid/EUW1/p-1)",
       {"EUW", "p"},
       "for url (https://h/v1/summoner/by-puuid/EUW1/p-1)"},
      {"for url (https://h/v1/matches/by-puuid/KR/abc-_9?start=0&count=10)",
       {"abc-_9"},
       "for url (https://h/v1/matches/by-puuid/KR/<redacted>?start=0&count=10)"},
      {"for url (https://127.0.0.1:1/lol-summoner/v1/alias/lookup?gameName=A%23B&tagLine=T)",
       {"A%23B", "T"},
       "for url (https://127.0.0.1:1/lol-summoner/v1/alias/lookup?gameName=<redacted>&tagLine="
       "<redacted>)"},
      // Every occurrence, at the very end too; empty values change nothing.
      {"/x/a/x", {"x", ""}, "/<redacted>/a/<redacted>"},
      {"not found", {"not"}, "not found"},
      {"proxy error (500): ", {}, "proxy error (500): "},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_values(c.text, c.values), c.expected) << c.text;
}

}  // namespace
}  // namespace pravik::riot
