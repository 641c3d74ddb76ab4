// Static-data origins: the built-in hosts, the test overrides and their checks, and the paths.
#include "commands/dragon/static_data.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pravik::dragon {
namespace {

// The overrides live in the process environment, which all tests of one run share. Clearing them
// before and after each test keeps out values from the shell and from earlier tests.
class StaticOrigins : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (auto s : {StaticService::ddragon, StaticService::cdragon, StaticService::docs}) {
      ::unsetenv(std::string(origin_variable(s)).c_str());
    }
  }
};

TEST_F(StaticOrigins, BuiltInOriginsAreHttpsWithoutPath) {
  for (auto s : {StaticService::ddragon, StaticService::cdragon, StaticService::docs}) {
    auto origin = static_origin(s);
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(*origin, built_in_origin(s));
    // Searching backwards from position 0 can match only at the very start. The next check begins
    // at index 8, just past the eight characters of the scheme, so it finds a path or a trailing
    // slash. The paths bring their own leading slash.
    EXPECT_EQ(origin->rfind("https://", 0), 0u);
    EXPECT_EQ(origin->find('/', 8), std::string::npos);
  }
}

TEST_F(StaticOrigins, EnvironmentOverridesEachServiceAlone) {
  ::setenv("PRAVIK_CDRAGON_ORIGIN", "https://127.0.0.1:8443", 1);
  EXPECT_EQ(*static_url(StaticService::cdragon, paths::champion(103)),
            "https://127.0.0.1:8443/latest/plugins/rcp-be-lol-game-data/global/default/v1/"
            "champions/103.json");
  // Another service's override is set at this point, and this one must still give its built-in
  // origin.
  EXPECT_EQ(*static_origin(StaticService::ddragon), built_in_origin(StaticService::ddragon));
  ::setenv("PRAVIK_DDRAGON_ORIGIN", "https://localhost:9", 1);
  ::setenv("PRAVIK_DOCS_ORIGIN", "https://[::1]:8444", 1);
  EXPECT_EQ(*static_url(StaticService::ddragon, paths::versions),
            "https://localhost:9/api/versions.json");
  EXPECT_EQ(*static_url(StaticService::docs, paths::queues),
            "https://[::1]:8444/docs/lol/queues.json");
}

TEST_F(StaticOrigins, MalformedOverrideIsAnErrorNamingTheVariable) {
  // Among the refused forms are plain http, a trailing slash, a path, user information, a query, a
  // missing scheme, a missing host and port 0.
  for (const char* bad :
       {"http://127.0.0.1:8443", "https://127.0.0.1:8443/", "https://h/x", "https://u:p@127.0.0.1",
        "https://127.0.0.1?x", "127.0.0.1:8443", "", "https://", "https://127.0.0.1:0"}) {
    ::setenv("PRAVIK_DOCS_ORIGIN", bad, 1);
    auto origin = static_origin(StaticService::docs);
    // Reading error() below needs a result without a value, so a failure must stop the test here.
    ASSERT_FALSE(origin.has_value()) << bad;
    EXPECT_NE(origin.error().find("PRAVIK_DOCS_ORIGIN"), std::string::npos);
    // The bad override also fails the whole URL; there is no quiet return to the built-in origin.
    EXPECT_FALSE(static_url(StaticService::docs, paths::queues).has_value());
  }
}

TEST(StaticPaths, Table) {
  EXPECT_EQ(paths::item("14.23.1"), "/cdn/14.23.1/data/en_US/item.json");
  EXPECT_EQ(paths::summoner("14.23.1"), "/cdn/14.23.1/data/en_US/summoner.json");
  EXPECT_EQ(paths::runes_reforged("14.23.1"), "/cdn/14.23.1/data/en_US/runesReforged.json");
  // The prefixes end in a slash, so a file name can be appended directly.
  EXPECT_EQ(paths::versioned_image_prefix("14.23.1"), "/cdn/14.23.1/img/");
  EXPECT_EQ(paths::static_image_prefix, "/cdn/img/");
  EXPECT_EQ(paths::plugins_prefix, "/latest/plugins/");
  EXPECT_EQ(paths::versions, "/api/versions.json");
  EXPECT_EQ(paths::queues, "/docs/lol/queues.json");
}

}  // namespace
}  // namespace pravik::dragon
