// The image descriptor: every kind's cache file and address, the reader's texts, the file name
// flattening, and hostile texts that are refused or flattened without leaving the cache or
// changing the request.
#include "commands/dragon/asset_request.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/command_args.hpp"

namespace pravik::dragon {
namespace {

namespace fs = std::filesystem;

// Absolute, so that is_absolute() can hold for the paths built on it. The directory need not
// exist, because the tests compare paths as text and open no file.
const fs::path root = "/data/com.ostrel.pravik/dragon_cache";
constexpr std::string_view version = "14.23.1";

// Parses without position information, so the error texts expected below end at the message and
// can be compared whole, with no line or column after them.
Result<AssetRequest> read(std::string_view text) {
  return json::parse<AssetRequest>(text, json::Position::omitted);
}

// Strips the root by comparing path text alone: root / "ddragon/versioned/item/1001.png" becomes
// "ddragon/versioned/item/1001.png". Nothing is looked up on disk, so links or missing directories
// cannot change the result.
std::string relative_file(const AssetRequest& request) {
  return cache_path(request, root).lexically_relative(root).string();
}

// One row of the table below: a descriptor as JSON text and the two places it must map to, the
// local file and the remote address.
struct Place {
  std::string descriptor;
  std::string file;  // under the cache root
  StaticService service;
  std::string path;  // on the service
};

// The ASSERT inside returns from this helper only, so a descriptor that cannot be read does not
// keep later rows from being checked. It also guards the dereferences of the request that follow
// it. The trace adds the descriptor to each failure message.
void expect_place(const Place& c) {
  SCOPED_TRACE(c.descriptor);
  auto request = read(c.descriptor);
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(relative_file(*request), c.file);
  EXPECT_TRUE(cache_path(*request, root).is_absolute());
  // Service and path are compared as one value, so the right path on the wrong service fails too.
  EXPECT_EQ(remote_source(*request, version), (AssetSource{c.service, c.path}));
}

// Takes each descriptor through the reader and then through both mappings. The file and the
// address come from the same fields but follow different rules: slashes in a field become
// underscores in the file name and stay slashes in the address.
TEST(AssetRequest, EveryKindNamesItsFileAndAddress) {
  constexpr auto cdn = StaticService::ddragon;
  constexpr auto mirror = StaticService::cdragon;
  const std::string game_data = "/latest/plugins/rcp-be-lol-game-data/global/default/";
  // Rows to know before changing a mapping: negative ids are accepted and printed with their sign,
  // an unknown field such as "size" is skipped, the fields may come before "type", and leading
  // slashes of a game asset path are dropped, so "//assets/x.png" is fetched as "assets/x.png"
  // below the game data folder.
  const Place cases[] = {
      {R"({"type":"ProfileIcon","icon_id":29})", "ddragon/versioned/profileicon/29.png", cdn,
       "/cdn/14.23.1/img/profileicon/29.png"},
      {R"({"type":"ChampionIcon","champion_key":"MonkeyKing"})",
       "ddragon/versioned/champion/MonkeyKing.png", cdn,
       "/cdn/14.23.1/img/champion/MonkeyKing.png"},
      {R"({"type":"ItemIcon","item_id":1001,"size":"large"})", "ddragon/versioned/item/1001.png",
       cdn, "/cdn/14.23.1/img/item/1001.png"},
      {R"({"type":"ItemIcon","item_id":-1})", "ddragon/versioned/item/-1.png", cdn,
       "/cdn/14.23.1/img/item/-1.png"},
      {R"({"type":"SummonerSpell","spell_key":"SummonerFlash"})",
       "ddragon/versioned/spell/SummonerFlash.png", cdn,
       "/cdn/14.23.1/img/spell/SummonerFlash.png"},
      {R"({"type":"ChampionPassive","filename":"Ahri_SoulEater2.png"})",
       "ddragon/versioned/passive/Ahri_SoulEater2.png", cdn,
       "/cdn/14.23.1/img/passive/Ahri_SoulEater2.png"},
      // The spell icon of an ability and a summoner spell share their folder and file.
      {R"({"type":"ChampionSpellIcon","filename":"SummonerFlash.png"})",
       "ddragon/versioned/spell/SummonerFlash.png", cdn,
       "/cdn/14.23.1/img/spell/SummonerFlash.png"},
      {R"({"skin_num":3,"champion_key":"Ahri","type":"ChampionSplash"})",
       "ddragon/static/splash/Ahri_3.jpg", cdn, "/cdn/img/champion/splash/Ahri_3.jpg"},
      {R"({"type":"ChampionLoading","champion_key":"Ahri","skin_num":-2})",
       "ddragon/static/loading/Ahri_-2.jpg", cdn, "/cdn/img/champion/loading/Ahri_-2.jpg"},
      {R"({"type":"RuneIcon","rune_path":"Style/Rune/Rune.png"})",
       "ddragon/static/perk-images/Style_Rune_Rune.png", cdn,
       "/cdn/img/perk-images/Styles/Style/Rune/Rune.png"},
      // Texts that flatten alike name one file but keep their own addresses.
      {R"({"type":"RuneIcon","rune_path":"Style_Rune_Rune.png"})",
       "ddragon/static/perk-images/Style_Rune_Rune.png", cdn,
       "/cdn/img/perk-images/Styles/Style_Rune_Rune.png"},
      {R"({"type":"CdRankedEmblem","tier":"MiXeD"})", "cdragon/ranked-emblems/mixed.png", mirror,
       "/latest/plugins/rcp-fe-lol-shared-components/global/default/mixed.png"},
      // Unicode lower case, then each byte outside the unreserved set encoded in the address.
      {R"({"type":"CdRankedEmblem","tier":"\u00c9MERAUDE"})",
       "cdragon/ranked-emblems/\xC3\xA9meraude.png", mirror,
       "/latest/plugins/rcp-fe-lol-shared-components/global/default/%C3%A9meraude.png"},
      {R"({"type":"CdRankedMiniCrest","tier":"A/B"})", "cdragon/ranked-mini-crests/a_b.svg", mirror,
       "/latest/plugins/rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/a/b.svg"},
      {R"({"type":"CdChampionIcon","champion_id":103})", "cdragon/champion-icons/103.png", mirror,
       game_data + "v1/champion-icons/103.png"},
      {R"({"type":"CdChampionSplash","champion_id":7,"skin_id":7002})",
       "cdragon/champion-splashes/7_7002.jpg", mirror,
       game_data + "v1/champion-splashes/7/7002.jpg"},
      {R"({"type":"CdChampionTile","champion_id":7,"skin_id":7002})",
       "cdragon/champion-tiles/7_7002.jpg", mirror, game_data + "v1/champion-tiles/7/7002.jpg"},
      {R"({"type":"CdGameAsset","path":"/lol-game-data/assets/v1/x.png"})",
       "cdragon/game-asset/lol-game-data_assets_v1_x.png", mirror,
       game_data + "lol-game-data/assets/v1/x.png"},
      {R"({"type":"CdGameAsset","path":"//assets/x.png"})", "cdragon/game-asset/assets_x.png",
       mirror, game_data + "assets/x.png"},
  };
  for (const auto& c : cases) expect_place(c);
}

// Ties three things together for each kind: is_versioned, the folder of the cache file and the
// presence of the version in the address. If they drifted apart, clearing the versioned folder
// would keep outdated images or drop ones that do not depend on the version.
TEST(AssetRequest, OnlyTheSixVersionedKindsCarryTheVersion) {
  // The index stands both for a name in asset_kinds and for an alternative of the request variant,
  // so the two lists must keep the same order.
  for (std::size_t i = 0; i < asset_kinds.size(); ++i) {
    SCOPED_TRACE(asset_kinds[i]);
    // Every field a kind may have; each kind reads its own and skips the others.
    const std::string text = R"({"type":")" + std::string(asset_kinds[i]) +
                             R"(","icon_id":1,"champion_key":"K","item_id":2,"spell_key":"S",)"
                             R"("filename":"f.png","skin_num":3,"rune_path":"r.png","tier":"t",)"
                             R"("champion_id":4,"skin_id":5,"path":"p.png"})";
    // Besides supplying the fields, this shows that a descriptor may carry fields of other kinds
    // without being refused.
    auto request = read(text);
    ASSERT_TRUE(request) << request.error();
    // Fails when a name in asset_kinds and the variant alternative at the same index do not belong
    // together, for instance after a kind was inserted in only one of the lists.
    EXPECT_EQ(request->index(), i);
    // The versioned kinds come first in asset_kinds. A new versioned kind has to go among them,
    // and this bound then has to grow with it.
    const bool versioned = i < 6;
    EXPECT_EQ(is_versioned(*request), versioned);
    EXPECT_EQ(relative_file(*request).starts_with("ddragon/versioned/"), versioned);
    // None of the filler values above contains "14.23.1", so finding it in the path means that the
    // mapping put it there.
    const std::string path = remote_source(*request, version).path;
    EXPECT_EQ(path.find("14.23.1") != std::string::npos, versioned) << path;
    // The file name stays the same from one version to the next. An image of a former version
    // would therefore be found under the name of the new one, unless the versioned folder is
    // cleared when the version changes.
    EXPECT_EQ(cache_path(*request, root).string().find("14.23.1"), std::string::npos);
  }
}

// The origin of a service can be replaced through an environment variable. One variable is removed
// first, so that a value set in the surrounding environment cannot hide the built-in origin, and
// the other is set, so that both sources of an origin are covered.
TEST(AssetRequest, UrlIsTheServicesOriginAndThePath) {
  ::unsetenv("PRAVIK_DDRAGON_ORIGIN");
  ::setenv("PRAVIK_CDRAGON_ORIGIN", "https://127.0.0.1:8443", 1);
  // One request for each service: the override of the mirror must reach the tile and leave the
  // icon on its built-in origin.
  auto icon = read(R"({"type":"ProfileIcon","icon_id":29})");
  auto tile = read(R"({"type":"CdChampionTile","champion_id":7,"skin_id":7002})");
  ASSERT_TRUE(icon && tile);
  auto icon_url = remote_url(*icon, version);
  auto tile_url = remote_url(*tile, version);
  ASSERT_TRUE(icon_url && tile_url);
  EXPECT_EQ(*icon_url, std::string(built_in_origin(StaticService::ddragon)) +
                           "/cdn/14.23.1/img/profileicon/29.png");
  EXPECT_EQ(*tile_url,
            "https://127.0.0.1:8443/latest/plugins/rcp-be-lol-game-data/global/default/v1/"
            "champion-tiles/7/7002.jpg");

  ::setenv("PRAVIK_CDRAGON_ORIGIN", "http://127.0.0.1:8443", 1);
  // The same request now fails, so the variable is read at each call and not remembered from the
  // first. A plain http origin is an error; it does not fall back to the built-in one.
  auto refused = remote_url(*tile, version);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "PRAVIK_CDRAGON_ORIGIN is not an https origin (such as https://127.0.0.1:8443)");
  ::unsetenv("PRAVIK_CDRAGON_ORIGIN");
}

// Compares whole messages, so wording, quoting and the order in which problems are found are all
// part of the contract.
TEST(AssetRequest, ReadingFailsWithTheFirstProblem) {
  // Builds the list that ends an unknown variant message, "`A`, `B`, `C`", from asset_kinds
  // itself, so a new kind needs no change here.
  std::string kinds;
  for (const auto kind : asset_kinds) {
    kinds += (kinds.empty() ? "`" : ", `") + std::string(kind) + "`";
  }
  struct Case {
    std::string descriptor;
    std::string error;
  };
  // The numbers sit just past a limit: 9223372036854775808 is 2^63, one more than the largest i64,
  // and 4294967296 is 2^32, beyond the i32 maximum of 2147483647. A number written with a point or
  // an exponent counts as floating point even when it is whole, so 2e3 is refused and reported as
  // 2000.0.
  const Case cases[] = {
      {"null", "invalid type: null, expected internally tagged enum AssetRequest"},
      {R"("ProfileIcon")",
       R"(invalid type: string "ProfileIcon", expected internally tagged enum AssetRequest)"},
      {"29", "invalid type: integer `29`, expected internally tagged enum AssetRequest"},
      {R"(["ProfileIcon",29])",
       "invalid type: a sequence, expected internally tagged enum AssetRequest"},
      {"{}", "missing field `type`"},
      {R"({"Type":"ItemIcon","item_id":1})", "missing field `type`"},
      {R"({"type":3,"item_id":1})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"type":null})", "invalid type: null, expected variant identifier"},
      {R"({"type":"itemicon","item_id":1})",
       "unknown variant `itemicon`, expected one of " + kinds},
      {R"({"type":"","item_id":1})", "unknown variant ``, expected one of " + kinds},
      {R"({"type":"ItemIcon","item_id":"1001"})", R"(invalid type: string "1001", expected i64)"},
      {R"({"type":"ItemIcon","item_id":1001.0})",
       "invalid type: floating point `1001.0`, expected i64"},
      {R"({"type":"ItemIcon","item_id":2e3})",
       "invalid type: floating point `2000.0`, expected i64"},
      {R"({"type":"ItemIcon","item_id":null})", "invalid type: null, expected i64"},
      {R"({"type":"ProfileIcon","icon_id":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"type":"ChampionSplash","champion_key":"X","skin_num":4294967296})",
       "invalid value: integer `4294967296`, expected i32"},
      {R"({"type":"ChampionSplash","champion_key":"X"})", "missing field `skin_num`"},
      {R"({"type":"CdChampionTile"})", "missing field `champion_id`"},
      {R"({"type":"ChampionIcon","champion_key":5})",
       "invalid type: integer `5`, expected a string"},
      // Keys in byte order: champion_id is read before skin_id wherever it stands.
      {R"({"type":"CdChampionSplash","skin_id":"s","champion_id":"c"})",
       R"(invalid type: string "c", expected i64)"},
      // A bad value comes before a missing field.
      {R"({"type":"ChampionLoading","skin_num":"3"})", R"(invalid type: string "3", expected i32)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    auto request = read(c.descriptor);
    // Fatal, because reading the error of a request that succeeded would have no meaning.
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error(), c.error);
  }
}

// Covers the request as an argument of a command: the reader's message is kept and a prefix naming
// the argument and the command goes in front of it.
TEST(AssetRequest, CommandArgumentTextsNameTheArgumentAndTheCommand) {
  // The plain auto return type yields the object by value, so it outlives the temporary value that
  // parse returns.
  const auto args = [](std::string_view text) { return boost::json::parse(text).as_object(); };
  // The descriptor itself is good but stands under "icon", so the lookup of "asset" fails before
  // any descriptor is read.
  const auto missing = args(R"({"icon":{"type":"ProfileIcon","icon_id":29}})");
  auto none = CommandArgs("dd_get_asset", missing).req<AssetRequest>("asset");
  ASSERT_FALSE(none);
  EXPECT_EQ(
      none.error(),
      "invalid args `asset` for command `dd_get_asset`: command dd_get_asset missing required "
      "key asset");

  const auto unknown = args(R"({"asset":{"type":"Icon"}})");
  auto bad = CommandArgs("dd_get_asset", unknown).req<AssetRequest>("asset");
  ASSERT_FALSE(bad);
  // Only the start of the list is compared, so kinds added further back do not touch this test.
  EXPECT_TRUE(bad.error().starts_with(
      "invalid args `asset` for command `dd_get_asset`: unknown variant `Icon`, expected one of "
      "`ProfileIcon`, `ChampionIcon`,"))
      << bad.error();

  const auto good = args(R"({"asset":{"type":"ProfileIcon","icon_id":29}})");
  // This local name hides the helper read() for the rest of the test.
  auto read = CommandArgs("dd_get_asset", good).req<AssetRequest>("asset");
  ASSERT_TRUE(read) << read.error();
  // Equality covers the chosen kind as well as its fields.
  EXPECT_EQ(*read, AssetRequest(ProfileIcon{29}));
}

// Both slash and backslash separate pieces. Empty pieces, "." and ".." are dropped and the rest is
// joined with "_".
TEST(FlattenPathComponent, JoinsTheRealPiecesWithUnderscores) {
  struct Case {
    std::string in;
    std::string out;
  };
  // "../x/./y//z" splits into "..", "x", ".", "y", "" and "z", which leaves "x_y_z". Three dots
  // are an ordinary name and stay. A text without a real piece gives an empty result, so callers
  // must be ready for one.
  const Case cases[] = {
      {"a/b\\c", "a_b_c"},
      {"../x/./y//z", "x_y_z"},
      {".../a", "..._a"},
      {"", ""},
      {"/", ""},
      {".", ""},
      {"../..", ""},
      {"\\\\..\\", ""},
      {"Dr. Mundo: 2/\xC3\xA9t\xC3\xA9 ", "Dr. Mundo: 2_\xC3\xA9t\xC3\xA9 "},  // the rest stays
      {"/lol-game-data/assets/v1/x.png", "lol-game-data_assets_v1_x.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(flatten_path_component(c.in), c.out) << c.in;
}

// Follows each text to one of two ends: the reader refuses it, or it is accepted and must then
// yield exactly the given file and address.
TEST(AssetRequest, HostileTextsAreRefusedOrStayInsideTheirPlace) {
  struct Case {
    std::string descriptor;
    std::string refused;  // the reader's text; empty: accepted
    std::string file;     // accepted: under the cache root
    std::string path;     // accepted: on the service
  };
  const std::string game_data = "/latest/plugins/rcp-be-lol-game-data/global/default/";
  // The reader looks for "." and ".." between slashes only. "a\..\..\b.png" is thus a single piece
  // to it and is accepted; flattening splits at the backslashes and gives "a_b.png", while the
  // address encodes them as %5C. A percent sign becomes %25, so "%2e" is sent as "%252e" and
  // decoding it once gives back the literal text. The key "//" flattens to nothing and leaves just
  // the extension, ".png".
  const Case cases[] = {
      {R"({"type":"ChampionIcon","champion_key":"../../../../etc/passwd"})",
       R"(invalid value: string "../../../../etc/passwd", expected a path without "." or ".." pieces)"},
      {R"({"type":"CdRankedEmblem","tier":"GOLD/../../x"})",
       R"(invalid value: string "GOLD/../../x", expected a path without "." or ".." pieces)"},
      {R"({"type":"CdGameAsset","path":"assets/./x.png"})",
       R"(invalid value: string "assets/./x.png", expected a path without "." or ".." pieces)"},
      {R"({"type":"ChampionIcon","champion_key":"."})",
       R"(invalid value: string ".", expected a path without "." or ".." pieces)"},
      {R"({"type":"ChampionPassive","filename":"x\u0000.png"})",
       R"(invalid value: string "x\u0000.png", expected a text without NUL bytes)"},
      {R"({"type":"CdGameAsset","path":"/"})",
       R"(invalid value: string "/", expected a path that names a file)"},
      {R"({"type":"RuneIcon","rune_path":""})",
       R"(invalid value: string "", expected a path that names a file)"},
      {R"({"type":"ChampionSpellIcon","filename":"\\\\"})",
       R"(invalid value: string "\\\\", expected a path that names a file)"},
      // Absolute paths and backslashes are flattened into one name inside the area.
      {R"({"type":"ChampionIcon","champion_key":"/etc/passwd"})", "",
       "ddragon/versioned/champion/etc_passwd.png", "/cdn/14.23.1/img/champion//etc/passwd.png"},
      {R"({"type":"RuneIcon","rune_path":"a\\..\\..\\b.png"})", "",
       "ddragon/static/perk-images/a_b.png", "/cdn/img/perk-images/Styles/a%5C..%5C..%5Cb.png"},
      // Nothing a text holds adds a query, a fragment, a header line or a blank to the request.
      {R"({"type":"ChampionIcon","champion_key":"Ahri?x=1#frag"})", "",
       "ddragon/versioned/champion/Ahri?x=1#frag.png",
       "/cdn/14.23.1/img/champion/Ahri%3Fx%3D1%23frag.png"},
      {R"({"type":"SummonerSpell","spell_key":"Flash\r\nX-Injected: 1"})", "",
       "ddragon/versioned/spell/Flash\r\nX-Injected: 1.png",
       "/cdn/14.23.1/img/spell/Flash%0D%0AX-Injected%3A%201.png"},
      {R"({"type":"CdGameAsset","path":"%2e%2e/%2e%2e/x.png"})", "",
       "cdragon/game-asset/%2e%2e_%2e%2e_x.png", game_data + "%252e%252e/%252e%252e/x.png"},
      {R"({"type":"ChampionSplash","champion_key":"...","skin_num":0})", "",
       "ddragon/static/splash/..._0.jpg", "/cdn/img/champion/splash/..._0.jpg"},
      {R"({"type":"ChampionIcon","champion_key":"//"})", "", "ddragon/versioned/champion/.png",
       "/cdn/14.23.1/img/champion///.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    auto request = read(c.descriptor);
    // Refused rows end here, since they have no request to map and leave file and path empty.
    if (!c.refused.empty()) {
      ASSERT_FALSE(request);
      EXPECT_EQ(request.error(), c.refused);
      continue;
    }
    ASSERT_TRUE(request) << request.error();
    const fs::path file = cache_path(*request, root);
    EXPECT_EQ(file.lexically_relative(root).string(), c.file);
    // One name directly inside the area directory.
    EXPECT_FALSE(file.filename().empty());
    // Walks over whole path components, so a name such as "..._0.jpg" passes while a component
    // that is exactly ".." would fail.
    for (const auto& part : file.lexically_relative(root)) {
      EXPECT_NE(part, "..");
      EXPECT_NE(part, ".");
    }
    const std::string path = remote_source(*request, version).path;
    EXPECT_EQ(path, c.path);
    // Checked apart from the comparison above, so a new row whose expected path holds one of these
    // raw characters fails as well.
    EXPECT_EQ(path.find_first_of("?# \r\n\\"), std::string::npos);
  }
}

}  // namespace
}  // namespace pravik::dragon
