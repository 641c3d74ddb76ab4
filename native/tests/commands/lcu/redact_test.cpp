// Status error texts: the endpoint loses its query values and the segment after "puuid".
#include "commands/lcu/redact.hpp"

#include <gtest/gtest.h>

#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/lcu_client.hpp"

namespace pravik::lcu {
namespace {

TEST(RedactEndpoint, Table) {
  struct Case {
    std::string endpoint;
    std::string expected;
  };
  // Segments are matched whole and by exact case, so "puuids" and "PUUID" stay. In
  // "/a/puuid/puuid/x" the second "puuid" is hidden as the value of the first and still causes x
  // to be hidden. An empty segment after "puuid/" is replaced too, and everything after the first
  // "?" becomes one marker, even when nothing follows it.
  const Case cases[] = {
      {"/lol-gameflow/v1/gameflow-phase", "/lol-gameflow/v1/gameflow-phase"},
      {endpoints::summoner_by_puuid("6f1c-secret-puuid"),
       "/lol-summoner/v2/summoners/puuid/<redacted>"},
      {endpoints::alias_lookup("Some%20Name", "EUW"), "/lol-summoner/v1/alias/lookup?<redacted>"},
      {"/a/puuid/puuid/x", "/a/puuid/<redacted>/<redacted>"},
      {"/a/puuid/x/y", "/a/puuid/<redacted>/y"},
      {"/a/PUUID/x", "/a/PUUID/x"},
      {"/a/puuids/x", "/a/puuids/x"},
      {"/a/puuid", "/a/puuid"},
      {"/a/puuid/", "/a/puuid/<redacted>"},
      {"/a//b", "/a//b"},
      {"/a/puuid/x?puuid=1&b=2", "/a/puuid/<redacted>?<redacted>"},
      {"/a?", "/a?<redacted>"},
      {"/a?b?c", "/a?<redacted>"},
      {"puuid/x", "puuid/<redacted>"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_endpoint(c.endpoint), c.expected) << c.endpoint;
}

TEST(StatusError, MethodRedactedEndpointCodeAndReason) {
  struct Case {
    const char* method;
    std::string endpoint;
    unsigned status;
    const char* expected;
  };
  // The reason is derived from the code, so 599, which has no standard phrase, gets a fixed
  // placeholder. The 301 row shows that the text is built the same way for codes outside the 4xx
  // and 5xx ranges.
  const Case cases[] = {
      {"GET", "/lol-gameflow/v1/gameflow-phase", 404,
       "LCU GET /lol-gameflow/v1/gameflow-phase \u2192 404 Not Found"},
      {"PATCH", endpoints::champ_select_action(14), 500,
       "LCU PATCH /lol-champ-select/v1/session/actions/14 \u2192 500 Internal Server Error"},
      {"PUT", std::string(endpoints::current_perk_page), 422,
       "LCU PUT /lol-perks/v1/currentpage \u2192 422 Unprocessable Content"},
      {"POST", "/lol-perks/v1/pages?x=1", 503,
       "LCU POST /lol-perks/v1/pages?<redacted> \u2192 503 Service Unavailable"},
      {"GET", "/x", 599, "LCU GET /x \u2192 599 <unknown status code>"},
      {"GET", "/x", 301, "LCU GET /x \u2192 301 Moved Permanently"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_error(c.method, c.endpoint, c.status), c.expected);
  }
}

}  // namespace
}  // namespace pravik::lcu
