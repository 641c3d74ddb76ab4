// The item list: item keys as ids, the download read strictly (a repeated item keeps the later
// member, undeclared members skipped, the first missing key named), the flat records with their
// snake_case gold, and the command end to end through the fake CDN: stored, then served from the
// file, a malformed document failing without a file, a damaged file downloaded again, and a new
// version's document after a version change.
#include "commands/dragon/items.hpp"

#include <algorithm>

#include "lists_fixture.hpp"

namespace pravik::dragon::test {
namespace {

using Items = std::vector<ItemInfo>;

// A key counts as an id only when the whole text is one optional sign followed by ASCII decimal
// digits within the signed 64-bit range. Leading zeros and a plus sign carry no meaning, so
// "1001", "+1001" and "01001" all give 1001, while a space at either end refuses the key instead
// of being trimmed.
TEST(ItemKey, SignedDecimalWithinRangeOrNothing) {
  struct Case {
    std::string_view key;
    std::optional<std::int64_t> id;
  };
  // The range is tested on both sides of each end: 9223372036854775807 still parses, and one more
  // gives nothing instead of wrapping round to a negative id.
  const Case cases[] = {
      {"1001", 1001},
      {"+1001", 1001},
      {"01001", 1001},
      {"-7", -7},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"", std::nullopt},
      {"1001 ", std::nullopt},
      {" 1001", std::nullopt},
      {"abc", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"0x10", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"\xd9\xa1", std::nullopt},  // a digit of another script
  };
  for (const auto& c : cases) EXPECT_EQ(parse_item_key(c.key), c.id) << "key " << c.key;
}

// A document with the given members of "data".
std::string item_document(std::string_view data) {
  // `data` goes in without its outer braces: the literal leaves the "data" object open and the two
  // closing braces end it and the document. An empty `data` therefore gives a valid document with
  // no items. The gold under "basic" holds `total` alone, which would be refused as an item's
  // gold, so every case that parses also shows that this member is skipped.
  return R"({"type":"item","version":"14.23.1","basic":{"gold":{"total":0}},"data":{)" +
         std::string(data) + "}}";
}

// Each case takes both steps of the real path: the strict read into ItemResponse, then item_list,
// which turns the nested entries into flat records.
TEST(ItemDocument, ReadsIntoFlatRecords) {
  struct Case {
    std::string_view what;
    std::string data;
    // Compared as a vector, so the order of the records counts as well as their content.
    Items items;
  };
  // Values in an expected record stand as id, name, description, plaintext, total, base, sell,
  // purchasable. The first case gives its gold in another order (base 625, purchasable, total
  // 3450, sell 2415) and must still come out as 3450, 625, 2415, true, which shows that members
  // are matched by name and not by position.
  const Case cases[] = {
      {"gold lifted out, undeclared members skipped whatever they hold",
       R"("3031":{"name":"Infinity Edge","description":"<stats>65 AD</stats>","colloq":";ie",)"
       R"("plaintext":"Crits","into":[],"image":{"full":"3031.png"},"tags":["Damage"],)"
       R"("gold":{"base":625,"purchasable":true,"total":3450,"sell":2415,"extra":null},)"
       R"("maps":{"11":true},"stats":{"FlatPhysicalDamageMod":65.5},"depth":3})",
       {{3031, "Infinity Edge", "<stats>65 AD</stats>", "Crits", 3450, 625, 2415, true}}},
      {"no plaintext gives the empty text",
       R"("3400":{"name":"Your Cut","description":"d","gold":{"total":0,"base":0,"sell":0,)"
       R"("purchasable":false},"inStore":false})",
       {{3400, "Your Cut", "d", "", 0, 0, 0, false}}},
      {"hidden and champion-only items stay",
       R"("3513":{"name":"Eye of the Herald","description":"d","plaintext":"p","hideFromAll":true,)"
       R"("inStore":false,"gold":{"total":0,"base":0,"sell":0,"purchasable":false}},)"
       R"("3599":{"name":"Black Spear","description":"d","plaintext":"p",)"
       R"("requiredChampion":"Kalista","gold":{"total":0,"base":0,"sell":0,"purchasable":false}})",
       {{3513, "Eye of the Herald", "d", "p", 0, 0, 0, false},
        {3599, "Black Spear", "d", "p", 0, 0, 0, false}}},
      {"the same item key twice keeps the later member",
       R"("1001":{"name":"Old","description":"d","gold":{"total":1,"base":1,"sell":1,)"
       R"("purchasable":true}},"1001":{"name":"Boots","description":"d2","plaintext":"p",)"
       R"("gold":{"total":300,"base":300,"sell":210,"purchasable":true}})",
       {{1001, "Boots", "d2", "p", 300, 300, 210, true}}},
      {"keys that are no id are left out; the others keep their sign",
       R"("abc":{"name":"A","description":"d","gold":{"total":1,"base":1,"sell":1,)"
       R"("purchasable":true}},"-7":{"name":"B","description":"d","gold":{"total":-1,"base":0,)"
       R"("sell":0,"purchasable":true}},"1e3":{"name":"C","description":"d","gold":{"total":1,)"
       R"("base":1,"sell":1,"purchasable":true}})",
       {{-7, "B", "d", "", -1, 0, 0, true}}},
      {"an empty data object", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = json::parse<ItemResponse>(item_document(c.data));
    // Has to stop the test here, since the next line dereferences the document; a case that fails
    // to parse therefore keeps the later ones from running.
    ASSERT_TRUE(document) << document.error();
    EXPECT_EQ(item_list(std::move(*document)), c.items);
  }
}

// Reading is all or nothing: one faulty item costs the whole list, and the error names the first
// fault met.
TEST(ItemDocument, AnyBadItemRefusesTheWholeDocument) {
  // A complete gold member for the cases whose fault lies elsewhere, so that each document has
  // only the fault under test.
  const std::string gold = R"("gold":{"total":1,"base":1,"sell":1,"purchasable":true})";
  struct Case {
    std::string document;
    std::string_view reason;
  };
  // An item's gold is checked as it is read, before the end of the item shows which of its own
  // keys are absent. So an item with nothing but an empty gold is refused for `total`, although
  // `name` is missing too. `plaintext` may be left out, but a null in its place is refused.
  const Case cases[] = {
      {item_document(R"("1001":{"name":"Boots","description":"d"})"), "missing field `gold`"},
      {item_document(R"("1001":{"name":"B","description":"d","gold":{"total":1,"base":1,)"
                     R"("purchasable":true}})"),
       "missing field `sell`"},
      {item_document(R"("1001":{"gold":{}})"), "missing field `total`"},
      {item_document(R"("1001":{"gold":{"purchasable":true,"total":1}})"), "missing field `base`"},
      // The first missing key in declared order: name, description, gold.
      {item_document(R"("1001":{"plaintext":"p"})"), "missing field `name`"},
      {item_document(R"("1001":{"name":"B"})"), "missing field `description`"},
      {item_document(R"("1001":{"name":"B","description":"d","plaintext":null,)" + gold + "}"),
       "invalid type: null, expected a string"},
      {item_document(R"("1001":{"name":"B","name":"C","description":"d",)" + gold + "}"),
       "duplicate field `name`"},
      {item_document(R"("1001":{"name":"B","description":"d","gold":{"total":1,"total":2,)"
                     R"("base":1,"sell":1,"purchasable":true}})"),
       "duplicate field `total`"},
      {item_document(R"("1001":{"name":"B","description":"d","gold":{"total":1.5,"base":1,)"
                     R"("sell":1,"purchasable":true}})"),
       "invalid type: floating point `1.5`, expected i64"},
      {item_document(R"("1001":{"name":"B","description":"d","gold":{"total":"1","base":1,)"
                     R"("sell":1,"purchasable":true}})"),
       "invalid type: string \"1\", expected i64"},
      {item_document(R"("1001":{"name":"B","description":"d","gold":{"total":1,"base":1,)"
                     R"("sell":1,"purchasable":1}})"),
       "invalid type: integer `1`, expected a boolean"},
      {item_document(R"("1001":{"name":5,"description":"d",)" + gold + "}"),
       "invalid type: integer `5`, expected a string"},
      {item_document(R"("1001":"Boots")"),
       "invalid type: string \"Boots\", expected struct ItemEntry"},
      // A good item after a bad one does not save the document.
      {item_document(R"("1":{"name":"B"},"2":{"name":"C","description":"d",)" + gold + "}"),
       "missing field `description`"},
      {R"({"type":"item"})", "missing field `data`"},
      {R"({"data":{},"data":{}})", "duplicate field `data`"},
      {R"({"data":[]})", "invalid type: a sequence, expected a map"},
      {"[]", "invalid type: a sequence, expected struct ItemResponse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(reason<ItemResponse>(c.document), c.reason);
  }
}

class ItemList : public ListTest {
 protected:
  // The path holds no version: after a version change the new list is expected at this same place.
  fs::path items_path() const { return root_ / items_file; }
  // Tied to the first entry of default_versions(), which SetUp puts back before each test.
  static constexpr std::string_view document_path = "/cdn/14.23.1/data/en_US/item.json";
};

TEST_F(ItemList, DownloadedOnceStoredAndThenServedFromTheFile) {
  auto state = make_state();
  const std::string first = call(dd_get_items(*state, runtime()));
  ASSERT_FALSE(first.starts_with("error")) << first;
  // The version list has to come first, because the document's path contains the version taken
  // from it.
  EXPECT_EQ(requested(),
            (std::vector<std::string>{"/api/versions.json", std::string(document_path)}));
  EXPECT_EQ(read(items_path()), first);  // the page gets exactly the file's JSON
  // Comparing the raw text fixes what parsing would hide: the order of the keys and their
  // spelling, such as `gold_total` beside `name` and not inside a nested object.
  EXPECT_TRUE(first.starts_with(
      R"([{"id":1001,"name":"Boots","description":"<mainText><stats><attention>25</attention> Move )"
      R"(Speed</stats><br><br></mainText>","plaintext":"Slightly increases Move Speed",)"
      R"("gold_total":300,"gold_base":300,"gold_sell":210,"purchasable":true},)"))
      << first;

  auto items = json::parse<Items>(first);
  ASSERT_TRUE(items) << items.error();
  std::vector<std::int64_t> ids;
  for (const auto& item : *items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1001, 1036, 1055, 1056, 2003, 3006, 3020, 3031, 3089,
                                            3157, 3340, 3400, 3513, 3599, 6672}));
  // The id must be in the list, as the iterator is dereferenced without a check for the end; those
  // asked for below all appear in the expected ids above.
  const auto find = [&](std::int64_t id) {
    return *std::find_if(items->begin(), items->end(), [&](const auto& i) { return i.id == id; });
  };
  const std::string_view stats_ie =
      "<mainText><stats><attention>65</attention> Attack Damage<br><attention>25%</attention> "
      "Critical Strike Chance</stats><br><br></mainText>";
  EXPECT_EQ(find(3031), (ItemInfo{3031, "Infinity Edge", std::string(stats_ie),
                                  "Massively enhances critical strikes", 3450, 625, 2415, true}));
  EXPECT_EQ(find(3400).plaintext, "");  // the document has none
  EXPECT_FALSE(find(3400).purchasable);
  EXPECT_EQ(find(3513).name, "Eye of the Herald");      // hidden from the shop
  EXPECT_EQ(find(3599).name, "Kalista's Black Spear");  // one champion's only
  EXPECT_EQ(find(3340).gold_total, 0);

  // A second state over the same root starts with nothing in memory, so it depends on what the
  // first one left on disk.
  auto again_state = make_state();
  EXPECT_EQ(call(dd_get_items(*again_state, runtime())), first);
  EXPECT_EQ(call(dd_get_items(*state, runtime())), first);
  // Covers all three calls. Only the document's path is counted, since a new state may ask for the
  // version list again.
  EXPECT_EQ(requests(document_path), 1u);
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(ItemList, MalformedDocumentFailsAndStoresNothing) {
  // The gold lacks `sell` and the rest is well formed, so exactly one fault decides the outcome.
  const std::string body =
      R"({"type":"item","data":{"1001":{"name":"Boots","description":"d","gold":{"total":300,)"
      R"("base":300,"purchasable":true}}}})";
  override_path(document_path, {{"status", 200}, {"bodyText", body}});
  auto state = make_state();
  const std::string expected =
      parse_failure<ItemResponse>("items", ddragon_url(document_path), body);
  // The expected text is built with the same reader as the answer, so equality alone would not
  // show that the right key is named; this check does.
  EXPECT_NE(expected.find("missing field `sell`"), std::string::npos) << expected;
  EXPECT_EQ(call(dd_get_items(*state, runtime())), "error: " + expected);
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_items", expected}}));
  // The failed download must leave neither an items file nor a partial one behind.
  EXPECT_EQ(versioned_tree(), std::vector<std::string>{});

  // An error page is judged by its body too.
  ASSERT_TRUE(fake().control("DELETE", "/override"));
  // The same state is asked again and must report the new body, so the earlier failure was not
  // kept as an answer.
  override_path(document_path, {{"status", 403}, {"bodyText", "<Error>AccessDenied</Error>"}});
  EXPECT_EQ(call(dd_get_items(*state, runtime())),
            "error: " + parse_failure<ItemResponse>("items", ddragon_url(document_path),
                                                    "<Error>AccessDenied</Error>"));
  EXPECT_EQ(versioned_tree(), std::vector<std::string>{});
}

TEST_F(ItemList, DamagedFileIsDownloadedAgain) {
  // Every one of the eight keys is required in the file.
  const std::string damaged =
      R"([{"id":1001,"name":"Boots","description":"d","gold_total":300,"gold_base":300,)"
      R"("gold_sell":210,"purchasable":true}])";
  write(items_path(), damaged);
  auto state = make_state();
  // The parse error is taken from reading the same bytes here, which keeps the reader's exact
  // wording out of the test.
  const std::string message =
      "cache parse failed for items.json (" + json::parse<Items>(damaged).error() + "); refetching";
  // `plaintext` may be absent from the downloaded document, where it becomes the empty text, but
  // not from the stored file, which is written with all its keys.
  EXPECT_NE(message.find("missing field `plaintext`"), std::string::npos) << message;
  std::string err;
  const std::string served = call(dd_get_items(*state, runtime()), err);
  ASSERT_FALSE(served.starts_with("error")) << served;
  EXPECT_EQ(err, "[dragon] " + message + "\n");
  EXPECT_EQ(reports(), (std::vector<Report>{{"dragon", message}}));
  // The new download has replaced the damaged bytes, so the next read finds a good file.
  EXPECT_EQ(read(items_path()), served);
  EXPECT_EQ(requests(document_path), 1u);
}

TEST_F(ItemList, NewVersionDownloadsItsOwnDocument) {
  auto state = make_state();
  ASSERT_FALSE(call(dd_get_items(*state, runtime())).starts_with("error"));
  // Must come before the next state's first call, which is when the new head of the list is
  // noticed.
  set_versions({"14.24.1", "14.23.1"});
  auto next = make_state();  // a new run: the version is checked again
  std::string printed;
  auto answer = run(dd_get_items(*next, runtime()), printed);
  ASSERT_TRUE(answer) << answer.error();
  // The new state was given no version, so the old one named here, 14.23.1, comes from what the
  // first run stored under the shared root.
  EXPECT_EQ(printed, "DDragon version flipped: 14.23.1 -> 14.24.1\n");
  EXPECT_EQ(requests("/cdn/14.24.1/data/en_US/item.json"), 1u);
  // The old list sat at this path, so equality with the new answer shows that it was replaced and
  // not served again.
  EXPECT_EQ(read(items_path()), boost::json::serialize(*answer));
}

}  // namespace
}  // namespace pravik::dragon::test
